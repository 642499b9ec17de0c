// Filling the two blocks of a frame (header with colour table, pixel rows) from a bitmap.
#pragma once

#include <cstdint>
#include <span>

#include "platform/conversion_context.h"
#include "platform/device_bitmap.h"
#include "platform/dib_conversion.h"

namespace quintorel {

// Rewrites the header at the start of `headerBlock` for `bitmap`, then converts every row into
// `pixelBlock` and writes the colour table behind the header, in the colours that `options`
// choose, through `context`. Fails when the conversion fails, also when a block is too small
// for this bitmap (nothing is then written past either block), and says why.
ConversionResult CaptureFrameBits(const DeviceBitmap& bitmap, const ConversionOptions& options,
                                  std::span<std::uint8_t> headerBlock,
                                  std::span<std::uint8_t> pixelBlock, std::int32_t colourCount,
                                  ConversionContext& context);

}  // namespace quintorel
