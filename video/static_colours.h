// Windows' 20 static colours, which a 256-colour display keeps at palette entries 0-9 and
// 246-255: a clip whose table holds them there (an identity palette) is shown without the
// system remapping its colours.
#pragma once

#include <array>
#include <cstdint>

#include "platform/palette.h"

namespace quintorel {

// Entries 0-9, then entries 246-255.
const std::array<Rgb, 20>& staticColours();

// The palette entry static colour `i` (0-19) sits at.
constexpr std::uint32_t staticEntry(std::size_t i) {
  return i < 10 ? static_cast<std::uint32_t>(i) : static_cast<std::uint32_t>(236 + i);
}

// `chosen`, which holds every static colour, arranged with the static colours at their entries
// and its other colours, in their order, at 10-245; the entries none fills are black. All 256
// entries count. `chosen` must hold at most 236 colours besides one of each static colour.
Palette withStaticColours(const Palette& chosen);

// True when `palette` holds the static colours at their entries.
bool holdsStaticColours(const Palette& palette);

}  // namespace quintorel
