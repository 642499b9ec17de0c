// Turning the bytes of a BMP file into a device bitmap, and reading its stated size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/bmp_rle.h"
#include "platform/device_bitmap.h"

namespace quintorel {

inline constexpr std::size_t kBmpFileHeaderSize = 14;
inline constexpr std::uint32_t kBmpCoreHeaderSize = 12;  // BITMAPCOREHEADER
inline constexpr std::uint32_t kBmpInfoHeaderSize = 40;  // BITMAPINFOHEADER
inline constexpr std::uint32_t kBmpV4HeaderSize = 108;   // BITMAPV4HEADER
inline constexpr std::uint32_t kBmpV5HeaderSize = 124;   // BITMAPV5HEADER

// The info-header sizes that loading accepts and decoding reads.
constexpr bool isBmpHeaderSize(std::uint32_t size) {
  return size == kBmpCoreHeaderSize || size == kBmpInfoHeaderSize || size == kBmpV4HeaderSize ||
         size == kBmpV5HeaderSize;
}

// Pictures larger than this on either side are refused. It keeps the pixel count and the size
// of the picture as an 8-bit device-independent bitmap (rows padded to 4 bytes) within a
// signed 32-bit number, which that bitmap's header stores.
inline constexpr std::int64_t kMaxBmpSide = 32768;

struct BmpDimensions {
  std::int32_t width = 0;   // as stated, possibly 0 or negative
  std::int32_t height = 0;  // made positive; a top-down picture states it negative
};

// The size that the info header at the start of `content` (the file behind its 14-byte
// header) states; 0 x 0 when the content is too short to hold those fields.
BmpDimensions readBmpDimensions(std::span<const std::uint8_t> content);

// Rows of a picture counted from the top: `first`, then every `step`-th after it.
struct RowSelection {
  std::int64_t first = 0;
  std::int64_t step = 1;
};

// Decodes `file`, a whole BMP file with its 14-byte file header, into `out`, reusing the
// storage of out.pixels. Only the rows of `rows` need be filled (those of a run-length encoded
// picture all are); the others hold whatever they held. Every check is made all the same.
// Throws Error "Could not decode picture <name>: <reason>" when the file is cut short, of a
// format not handled, or too large; `out` is then left 0 x 0. Reads nothing outside `file`.
void decodeBmp(std::span<const std::uint8_t> file, const std::string& name, DeviceBitmap& out,
               RowSelection rows = {});

// For a picture of 1, 4 or 8 bits per pixel, raw or run-length coded: decodes it as
// decodeBmp() does, but each pixel of `out` is its index in the picture's colour table, and
// `table` receives that table (entries past the file's black). Returns false, decoding
// nothing, for a picture of more bits. Throws as decodeBmp() does.
[[nodiscard]] bool decodeBmpIndices(std::span<const std::uint8_t> file, const std::string& name,
                                    DeviceBitmap& out, BmpColourTable& table,
                                    RowSelection rows = {});

}  // namespace quintorel
