// The indices and palette of an indexed PNG picture, for a clip that keeps them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/bmp_rle.h"
#include "platform/device_bitmap.h"

namespace quintorel {

// For an indexed PNG picture (colour type 3, 1 to 8 bits): decodes it as decodePng() does, with
// every check, but each pixel of `out` is its index in the picture's palette, and `table`
// receives that palette (entries past it black). Returns false, decoding nothing, for a picture
// of any other colour type. Throws as decodePng() does.
[[nodiscard]] bool decodePngIndices(std::span<const std::uint8_t> file, const std::string& name,
                                    DeviceBitmap& out, BmpColourTable& table);

}  // namespace quintorel
