// Turning the bytes of a PNG file into a device bitmap with libspng, and checking its header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/device_bitmap.h"
#include "platform/picture_format.h"

namespace quintorel {

// The signature and the image header chunk: what checking a PNG file's header reads.
inline constexpr std::size_t kPngHeadSize = 33;

// What the image header states. An indexed picture (colour type 3) has a palette whose
// entries its pixels index: a clip that keeps a picture's own palette needs to know it is one.
struct PngHeader {
  PictureSize size;
  std::uint8_t bitDepth = 0;
  std::uint8_t colourType = 0;  // 0 grey, 2 RGB, 3 indexed, 4 grey and alpha, 6 RGB and alpha
  bool interlaced = false;
};

// The header at the start of `file` (at least its first kPngHeadSize bytes). Throws Error
// "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です" unless it is a PNG signature and an image header of a size,
// colour type and bit depth that PNG allows.
PngHeader checkPngHeader(std::span<const std::uint8_t> file);

// Decodes the whole PNG file `file` into `out`, reusing the storage of out.pixels: every
// colour type and bit depth, interlaced or not, 16 bits a channel taken to 8. A picture with
// transparency keeps its colours as they are stored and drops the alpha, as a 32-bit BMP
// with alpha does. Throws Error "Could not decode picture <name>: <reason>" when the file is
// damaged, cut short or too large; `out` is then left 0 x 0. Reads nothing outside `file`.
void decodePng(std::span<const std::uint8_t> file, const std::string& name, DeviceBitmap& out);

}  // namespace quintorel
