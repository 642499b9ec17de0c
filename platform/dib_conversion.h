// The platform's conversion of a device bitmap into a device-independent one of 1, 4, 8 or
// 24 bits per pixel: the stand-in for GetDIBits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/bitmap_info_header.h"
#include "platform/conversion_context.h"
#include "platform/device_bitmap.h"
#include "platform/palette.h"

namespace quintorel {

// How a conversion to 8 bits or fewer chooses its colours; what it converts is given apart.
struct ConversionOptions {
  // The colour table: these colours, each pixel mapped to its nearest entry, the entries past
  // them black. Without, the platform's own: at 8 bits a fixed palette that covers the colour
  // cube evenly, at 4 bits the 16 colours of a VGA display, at 1 bit black and white.
  std::optional<Palette> palette;
  // Ordered dithering with blue noise (BlueNoiseDither): a pixel's index depends only on its
  // colour and place, so it holds still wherever the picture does; a pixel whose colour is in
  // the table still gets that entry.
  bool dither = false;
};

// Why a conversion wrote nothing.
enum class ConversionError {
  None,
  NoRoomForHeader,
  UnsupportedFormat,
  SizeMismatch,
  NoPixels,
  PixelsMissing,
  ScanLinesOutside,
  NoRoomForRows,
  NoRoomForTable,
};

// What a conversion did: when it failed it wrote nothing, and `error` says why.
struct [[nodiscard]] ConversionResult {
  ConversionError error = ConversionError::None;

  explicit operator bool() const { return error == ConversionError::None; }
  // Why it failed, in a few English words for a message that names what was converted; empty
  // when it did not fail.
  std::string_view reason() const;
};

// Converts `lines` rows of `bitmap`, from row `startScan` counted from the bottom, into the
// format that the BitmapInfoHeader at the start of `info` describes (BI_RGB, 1, 4, 8 or 24
// bits). Writes the colour table behind the header (2^n entries at n <= 8 bits, as
// writeColourTable() gives them) and the rows, bottom-up and padded to 4 bytes, into `bits`.
// Pixels are mapped to the table through `context`'s map, or through a lookup table at 8 bits
// under the fixed palette. Fails, writing nothing, when the header asks for a format it cannot
// produce, when its width or height disagrees with the bitmap's, when the lines lie outside
// the bitmap, or when either block is too small.
ConversionResult getDIBits(ConversionContext& context, const DeviceBitmap& bitmap,
                           std::int32_t startScan, std::int32_t lines, std::span<std::uint8_t> bits,
                           std::span<std::uint8_t> info, const ConversionOptions& options);

// The same rows into the format `format` describes, without a colour table: for a caller that
// converts many bitmaps into one format and writes its table once. Fails as getDIBits() does.
ConversionResult getDIBRows(ConversionContext& context, const DeviceBitmap& bitmap,
                            const BitmapInfoHeader& format, std::int32_t startScan,
                            std::int32_t lines, std::span<std::uint8_t> bits,
                            const ConversionOptions& options);

// The colour table that getDIBits() writes behind a header of `bitCount` bits (1, 4 or 8)
// under `options`: 2^bitCount entries of blue, green, red and 0, into the start of `table`.
// Fails, writing nothing, at another bit count or when `table` cannot hold them.
ConversionResult writeColourTable(unsigned bitCount, const ConversionOptions& options,
                                  std::span<std::uint8_t> table);

}  // namespace quintorel
