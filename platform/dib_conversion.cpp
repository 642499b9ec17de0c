// Converting a device bitmap into device-independent rows of 1, 4, 8 or 24 bits.
#include "platform/dib_conversion.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/bitmap_info_header.h"
#include "platform/blue_noise_dither.h"
#include "platform/colour_map.h"
#include "platform/fixed_palette.h"

namespace quintorel {

namespace {

// The 16 colours a 4-bit display conversion uses when no palette is given.
const Palette& sixteenColours() {
  static const Palette palette = [] {
    Palette p;
    const Rgb colours[16] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                             {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                             {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                             {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    p.count = 16;
    std::copy(std::begin(colours), std::end(colours), p.entries.begin());
    return p;
  }();
  return palette;
}

const Palette& twoColours() {
  static const Palette palette = [] {
    Palette p;
    p.count = 2;
    p.entries[1] = {255, 255, 255};
    return p;
  }();
  return palette;
}

// The table a conversion writes: the given palette's first 2^n colours, or the platform's own.
Palette tableFor(const ConversionOptions& options, unsigned bitCount) {
  // size is 2^bitCount: 2 at 1 bit, 16 at 4 bits, 256 at 8 bits. A given palette longer than that
  // is cut, so a 40-colour palette at 4 bits keeps its first 16 colours.
  const std::uint32_t size = 1u << bitCount;
  Palette table;
  if (options.palette) {
    table = *options.palette;
    table.count = std::min(options.palette->count, size);
    // Entries past the cut are cleared, so the table carries nothing of the given palette beyond
    // its first count colours.
    for (std::uint32_t i = table.count; i < 256; ++i) table.entries[i] = {};
  } else {
    // Only depths 1, 4 and 8 reach here, because both callers reject other bit counts before
    // building a table.
    table = bitCount == 8 ? fixedPalette() : bitCount == 4 ? sixteenColours() : twoColours();
  }
  return table;
}

// Packs one index byte per pixel into rows of 1 or 4 bits, leftmost pixel in the high bits. It ORs
// into `out`, so the caller must have zeroed the row.
void packRow(const std::uint8_t* indices, std::int32_t width, unsigned bitCount,
             std::uint8_t* out) {
  const unsigned perByte = 8 / bitCount;
  for (std::int32_t x = 0; x < width; ++x) {
    // At 4 bits perByte is 2: x=0 shifts by 4 and x=1 by 0 in byte 0, and x=2 shifts by 4 in byte
    // 1. At 1 bit, x=0 shifts by 7 and x=7 by 0.
    const unsigned shift = 8 - bitCount * (x % perByte + 1);
    out[x / perByte] = static_cast<std::uint8_t>(out[x / perByte] | (indices[x] << shift));
  }
}

// Whether `lines` rows of `bitmap` from `startScan` can be converted into the format `header`
// describes and fit into `bits` bytes.
ConversionError checkRows(const DeviceBitmap& bitmap, const BitmapInfoHeader& header,
                          std::int32_t startScan, std::int32_t lines, std::size_t bits) {
  const unsigned bitCount = header.biBitCount;
  if (header.biCompression != BI_RGB) return ConversionError::UnsupportedFormat;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) {
    return ConversionError::UnsupportedFormat;
  }
  // The sign of biHeight only gives the row order. It is widened before negating so that the most
  // negative 32-bit value cannot overflow.
  const std::int64_t height =
      header.biHeight < 0 ? -static_cast<std::int64_t>(header.biHeight) : header.biHeight;
  if (header.biWidth != bitmap.width || height != bitmap.height) {
    return ConversionError::SizeMismatch;
  }
  // A positive width also keeps the stride at 4 bytes or more, so the division by stride below is
  // never by zero.
  if (bitmap.width <= 0) return ConversionError::NoPixels;
  // Requiring exactly width * height pixels keeps every row that writeRows() reads inside the
  // vector.
  if (bitmap.pixels.size() !=
      static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height)) {
    return ConversionError::PixelsMissing;
  }
  // The sum is taken in 64 bits so it cannot overflow. With height 10, startScan 8 with 2 lines
  // passes and with 3 lines fails. Zero lines passes and writes no rows.
  if (startScan < 0 || lines < 0 || static_cast<std::int64_t>(startScan) + lines > height) {
    return ConversionError::ScanLinesOutside;
  }
  // Each row is rounded up to whole 32-bit words. At width 5, 4 bits give 20 bits, which is 4
  // bytes, and 24 bits give 120 bits, which is 16 bytes.
  const std::size_t stride = (static_cast<std::size_t>(bitmap.width) * bitCount + 31) / 32 * 4;
  // Dividing, rather than multiplying stride by lines, avoids overflow. `bits` must hold `lines`
  // full strides.
  if (bits / stride < static_cast<std::size_t>(lines)) return ConversionError::NoRoomForRows;
  return ConversionError::None;
}

// Writes the rows that checkRows() has found to fit.
void writeRows(ConversionContext& context, const DeviceBitmap& bitmap,
               const BitmapInfoHeader& header, std::int32_t startScan, std::int32_t lines,
               std::span<std::uint8_t> bits, const ConversionOptions& options) {
  const unsigned bitCount = header.biBitCount;
  const bool topDown = header.biHeight < 0;
  const std::int64_t height = bitmap.height;
  const std::size_t stride = (static_cast<std::size_t>(bitmap.width) * bitCount + 31) / 32 * 4;

  ColourMap* map = nullptr;
  // A map is needed at 1 and 4 bits always, and at 8 bits only for a given palette or dithering.
  // Plain 8 bits under the fixed palette uses a per-pixel lookup instead and builds no map.
  if (bitCount <= 8 && (options.palette || bitCount != 8 || options.dither)) {
    // The context hands back its kept map when the table has the same colours, so repeated
    // conversions under the same options skip rebuilding it.
    map = &context.mapFor(tableFor(options, bitCount));
  }
  BlueNoiseDither* ditherer = nullptr;
  // The ditherer is made for the map's own table, so both work under the same colours.
  if (map && options.dither) ditherer = &context.ditherFor(map->palette());

  // At 1 and 4 bits each pixel first gets a whole byte here, and packRow() then squeezes these
  // bytes into the row.
  std::vector<std::uint8_t> indices(bitCount < 8 ? static_cast<std::size_t>(bitmap.width) : 0);
  for (std::int32_t line = 0; line < lines; ++line) {
    const std::int64_t scan = startScan + line;  // counted from the bottom in a bottom-up DIB
    // Bottom-up with height 10, scan 0 is y = 9, the last row of the top-first pixel vector.
    // Top-down, scan and y are the same.
    const std::int64_t y = topDown ? scan : height - 1 - scan;
    const std::uint32_t* in =
        bitmap.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width);
    std::uint8_t* out = bits.data() + static_cast<std::size_t>(line) * stride;
    // Rows of fewer than 8 bits a pixel are assembled into zeros; others only need their
    // padding cleared, every pixel byte being written below.
    const std::size_t pixelBytes =
        bitCount >= 8 ? static_cast<std::size_t>(bitmap.width) * (bitCount / 8) : 0;
    // At width 5, 24 bits gives 15 pixel bytes in a 16-byte stride, so 1 byte is cleared. 8 bits
    // gives 5 of 8, so 3 are cleared. At 4 bits all 4 bytes are cleared.
    std::memset(out + pixelBytes, 0, stride - pixelBytes);
    if (bitCount == 24) {
      for (std::int32_t x = 0; x < bitmap.width; ++x) {
        // The bytes come out blue, green, red, taken from 0x00RRGGBB. The top byte, where a
        // transparency mark would be, is dropped.
        out[3 * x + 0] = static_cast<std::uint8_t>(in[x]);
        out[3 * x + 1] = static_cast<std::uint8_t>(in[x] >> 8);
        out[3 * x + 2] = static_cast<std::uint8_t>(in[x] >> 16);
      }
    } else if (bitCount == 8) {
      if (ditherer) {
        // The bitmap row y is passed, not the output line, so a pixel's dithered index does not
        // depend on which scan lines are asked for.
        ditherer->mapRow(*map, in, out, static_cast<std::size_t>(bitmap.width), y);
      } else if (map) {
        map->mapRow(in, out, static_cast<std::size_t>(bitmap.width));
      } else {
        for (std::int32_t x = 0; x < bitmap.width; ++x) out[x] = fixedPaletteIndex(in[x]);
      }
    } else {
      if (ditherer) {
        ditherer->mapRow(*map, in, indices.data(), indices.size(), y);
      } else {
        // `map` is never null here, because at 1 and 4 bits one is always taken above.
        map->mapRow(in, indices.data(), indices.size());
      }
      packRow(indices.data(), bitmap.width, bitCount, out);
    }
  }
}

}  // namespace

// The return after the switch covers a value outside the enumeration.
std::string_view ConversionResult::reason() const {
  switch (error) {
    case ConversionError::None: return {};
    case ConversionError::NoRoomForHeader: return "the header block cannot hold a header";
    case ConversionError::UnsupportedFormat: return "the header asks for an unsupported format";
    case ConversionError::SizeMismatch: return "the header's size is not the bitmap's";
    case ConversionError::NoPixels: return "the bitmap has no pixels";
    case ConversionError::PixelsMissing: return "the bitmap's pixels do not match its size";
    case ConversionError::ScanLinesOutside: return "the scan lines lie outside the bitmap";
    case ConversionError::NoRoomForRows: return "the pixel block cannot hold the rows";
    case ConversionError::NoRoomForTable: return "the header block cannot hold the colour table";
  }
  return "an unknown failure";
}

ConversionResult getDIBits(ConversionContext& context, const DeviceBitmap& bitmap,
                           std::int32_t startScan, std::int32_t lines, std::span<std::uint8_t> bits,
                           std::span<std::uint8_t> info, const ConversionOptions& options) {
  if (info.size() < BitmapInfoHeader::kSize) return {ConversionError::NoRoomForHeader};
  const BitmapInfoHeader header = BitmapInfoHeader::readFrom(info);
  if (const ConversionError error = checkRows(bitmap, header, startScan, lines, bits.size());
      error != ConversionError::None) {
    return {error};
  }
  // The table is written before the rows. writeColourTable() checks its room before writing, so
  // when it fails, neither block has been touched.
  if (header.biBitCount <= 8) {
    const ConversionResult table =
        writeColourTable(header.biBitCount, options, info.subspan(BitmapInfoHeader::kSize));
    if (!table) return table;
  }
  writeRows(context, bitmap, header, startScan, lines, bits, options);
  return {};
}

// The header is given directly, so unlike getDIBits() there is no room for a header to check.
ConversionResult getDIBRows(ConversionContext& context, const DeviceBitmap& bitmap,
                            const BitmapInfoHeader& format, std::int32_t startScan,
                            std::int32_t lines, std::span<std::uint8_t> bits,
                            const ConversionOptions& options) {
  if (const ConversionError error = checkRows(bitmap, format, startScan, lines, bits.size());
      error != ConversionError::None) {
    return {error};
  }
  writeRows(context, bitmap, format, startScan, lines, bits, options);
  return {};
}

ConversionResult writeColourTable(unsigned bitCount, const ConversionOptions& options,
                                  std::span<std::uint8_t> table) {
  // It checks the bit count itself because it can also be called directly.
  if (bitCount != 1 && bitCount != 4 && bitCount != 8) return {ConversionError::UnsupportedFormat};
  const std::uint32_t size = 1u << bitCount;
  // It needs 4 bytes per entry, so 8 bits needs 1024 bytes. Dividing avoids overflow.
  if (table.size() / 4 < size) return {ConversionError::NoRoomForTable};
  const Palette colours = tableFor(options, bitCount);
  for (std::uint32_t i = 0; i < size; ++i) {
    // A 3-colour palette at 4 bits writes its 3 colours and then 13 all-zero entries.
    const Rgb c = i < colours.count ? colours.entries[i] : Rgb{};
    table[4 * i + 0] = c.blue;
    table[4 * i + 1] = c.green;
    table[4 * i + 2] = c.red;
    table[4 * i + 3] = 0;
  }
  return {};
}

}  // namespace quintorel
