// Keeping the key colour's entry for the key colour alone.
#include "video/key_colour.h"

#include "platform/colour_map.h"
#include "video/static_colours.h"

namespace quintorel {

std::optional<KeyColour> KeyColour::in(Palette& table, std::uint32_t rgb, bool withStatics) {
  const Rgb key{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb)};
  std::optional<std::uint32_t> at;
  if (withStatics) {
    for (std::size_t i = 0; i < staticColours().size(); ++i) {
      // A static colour's entry counts only if the table has that many entries; the last static
      // match wins.
      if (staticColours()[i] == key && table.count > staticEntry(i)) at = staticEntry(i);
    }
  }
  // The first entry holding the key is taken only when no static entry was chosen, since the loop
  // stops once `at` is set.
  for (std::uint32_t i = 0; i < table.count && !at; ++i) {
    if (table.entries[i] == key) at = i;
  }
  if (!at) return std::nullopt;
  for (std::uint32_t i = 0; i < table.count; ++i) {
    // Flipping the low bit of blue leaves no other entry equal to the key; for example, blue 0x40
    // becomes 0x41.
    if (i != *at && table.entries[i] == key) table.entries[i].blue ^= 1;
  }
  KeyColour result;
  result.rgb_ = rgb & 0xFFFFFF;
  result.entry_ = static_cast<std::uint8_t>(*at);
  for (std::uint32_t i = 0; i < table.count; ++i) {
    // The other entries keep their order, so an index below entry_ is the same in both tables.
    if (i != *at) result.others_.entries[result.others_.count++] = table.entries[i];
  }
  if (result.others_.count > 0) {
    // With no other entries, standIn_ keeps its default value.
    result.standIn_ = result.others_.entries[nearestEntry(result.others_, rgb)];
  }
  return result;
}

void KeyColour::takeKeyPixels(DeviceBitmap& frame, std::vector<std::uint8_t>& mask) const {
  mask.assign(frame.pixels.size(), 0);
  const std::uint32_t standIn =
      std::uint32_t{standIn_.red} << 16 | std::uint32_t{standIn_.green} << 8 | standIn_.blue;
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    // Only the low 24 bits are compared, so any high byte other than the transparent mark is
    // ignored.
    if ((frame.pixels[i] & 0xFFFFFF) == rgb_ || (frame.pixels[i] & kTransparentMark) != 0) {
      mask[i] = 1;
      frame.pixels[i] = standIn;
    }
  }
}

void KeyColour::putKeyPixels(const std::vector<std::uint8_t>& mask, std::int32_t width,
                             std::int32_t height, std::size_t stride,
                             std::span<std::uint8_t> rows) const {
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  for (std::size_t y = 0; y < h; ++y) {
    // The mask runs top-down, while the rows are stored bottom-up.
    std::uint8_t* row = rows.data() + (h - 1 - y) * stride;
    const std::uint8_t* marks = mask.data() + y * w;
    for (std::size_t x = 0; x < w; ++x) {
      if (marks[x]) {
        row[x] = entry_;
      } else if (row[x] >= entry_) {
        ++row[x];
      }
    }
  }
}

}  // namespace quintorel
