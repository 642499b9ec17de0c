// Windows' static colours and their places in a clip's table.
#include "video/static_colours.h"

namespace quintorel {

// Builds and checks identity palettes: withStaticColours writes the 20 static colours at the
// entries staticEntry gives, then packs the chosen palette's other colours into 10-245;
// holdsStaticColours compares those same entries.
const std::array<Rgb, 20>& staticColours() {
  static const std::array<Rgb, 20> colours = {{
      {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
      {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
      {0xC0, 0xDC, 0xC0}, {0xA6, 0xCA, 0xF0}, {0xFF, 0xFB, 0xF0}, {0xA0, 0xA0, 0xA4},
      {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
      {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
  }};
  return colours;
}

Palette withStaticColours(const Palette& chosen) {
  Palette result;
  result.count = 256;
  const std::array<Rgb, 20>& statics = staticColours();
  for (std::size_t i = 0; i < statics.size(); ++i) result.entries[staticEntry(i)] = statics[i];
  // Each static colour is matched only once, so a second copy of one in `chosen` counts as an
  // ordinary colour and takes a slot from entry 10 on.
  std::array<bool, 20> placed{};
  std::uint32_t next = 10;
  for (std::uint32_t i = 0; i < chosen.count; ++i) {
    const Rgb& c = chosen.entries[i];
    bool isStatic = false;
    for (std::size_t s = 0; s < statics.size() && !isStatic; ++s) {
      if (!placed[s] && statics[s] == c) placed[s] = isStatic = true;
    }
    // Entries 10-245 give 236 slots; colours past the 236th non-static one are dropped.
    if (!isStatic && next < 246) result.entries[next++] = c;
  }
  return result;
}

bool holdsStaticColours(const Palette& palette) {
  // A table shorter than 256 cannot reach entries 246-255.
  if (palette.count < 256) return false;
  const std::array<Rgb, 20>& statics = staticColours();
  for (std::size_t i = 0; i < statics.size(); ++i) {
    if (palette.entries[staticEntry(i)] != statics[i]) return false;
  }
  return true;
}

}  // namespace quintorel
