// Finding the one colour table indexed pictures share, and their index rows.
#include "video/indexed_pictures.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/colour_map.h"
#include "platform/error.h"

namespace quintorel {

namespace {

Palette paletteOf(const BmpColourTable& table) {
  Palette palette;
  palette.count = static_cast<std::uint32_t>(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Each table entry is 0xRRGGBB; the shifts and casts split it into its red, green and blue
    // bytes.
    palette.entries[i] = {static_cast<std::uint8_t>(table[i] >> 16),
                          static_cast<std::uint8_t>(table[i] >> 8),
                          static_cast<std::uint8_t>(table[i])};
  }
  return palette;
}

}  // namespace

bool sameTable(const Palette& a, const Palette& b) {
  // Entries past a palette's count are compared as Rgb{}, so a 2-entry {red, blue} matches a
  // 3-entry {red, blue, black}.
  for (std::uint32_t i = 0; i < 256; ++i) {
    const Rgb left = i < a.count ? a.entries[i] : Rgb{};
    const Rgb right = i < b.count ? b.entries[i] : Rgb{};
    if (left != right) return false;
  }
  return true;
}

std::optional<Palette> sharedColourTable(const std::vector<Bitmap>& pictures,
                                         const WorkProgress* progress) {
  if (pictures.empty()) return std::nullopt;
  // No row is wanted: only the checks and the table.
  const RowSelection noRows{std::numeric_limits<std::int64_t>::max(), 1};
  DeviceBitmap frame;
  ReadBuffer buffer;
  BmpColourTable first{};
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (progress && progress->cancelled()) return std::nullopt;
    const Bitmap& picture = pictures[i];
    // Sizes are compared before decoding, so a mismatched picture ends the scan without being
    // read.
    if (picture.width() != pictures[0].width() || picture.height() != pictures[0].height()) {
      return std::nullopt;
    }
    BmpColourTable table{};
    try {
      if (!picture.decodeIndicesInto(frame, buffer, table, noRows)) return std::nullopt;
    } catch (const Error&) {
      return std::nullopt;
    }
    // Entry 0's table becomes the reference; the first later table that differs ends the scan with
    // nothing.
    if (i == 0) {
      first = table;
    } else if (table != first) {
      return std::nullopt;
    }
  }
  return paletteOf(first);
}

bool indexRows(const Bitmap& picture, const Palette& table, const BitmapInfoHeader& format,
               DeviceBitmap& frame, ReadBuffer& buffer, std::span<std::uint8_t> rows) {
  BmpColourTable colours{};
  // The picture is decoded again and its table re-checked against `table`; biHeight is taken as
  // absolute because its sign only gives the row order.
  if (!picture.decodeIndicesInto(frame, buffer, colours) ||
      !samePalette(paletteOf(colours), table) || frame.width != format.biWidth ||
      frame.height != std::abs(format.biHeight)) {
    return false;
  }
  const auto width = static_cast<std::size_t>(frame.width);
  // Rows are padded to a multiple of 4 bytes: a width of 10 gives a stride of 12.
  const std::size_t stride = (width + 3) / 4 * 4;
  const auto height = static_cast<std::size_t>(frame.height);
  // A buffer too small for every padded row is refused before any row is written.
  if (rows.size() < stride * height) return false;
  for (std::size_t y = 0; y < height; ++y) {
    // Output row y comes from frame row height-1-y, so the rows are written bottom-up; each 32-bit
    // pixel holds an index that fits in the low byte.
    const std::uint32_t* in = frame.pixels.data() + (height - 1 - y) * width;
    std::uint8_t* out = rows.data() + y * stride;
    for (std::size_t x = 0; x < width; ++x) out[x] = static_cast<std::uint8_t>(in[x]);
    // Padding bytes are zeroed, so the row bytes never depend on what `rows` held before.
    std::fill(out + width, out + stride, 0);
  }
  return true;
}

}  // namespace quintorel
