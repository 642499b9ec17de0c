// Ordered dithering onto a palette with a tile of blue noise.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/colour_map.h"

namespace quintorel {

// Each pixel is moved by a fixed offset read from the blue noise tile at its place, spanning
// most of the palette's spacing around its nearest entry, and takes the entry nearest to where
// it went:
// a flat area or a slow ramp between entries comes out as a fine, even mix of them instead of
// bands. A pixel's index depends only on its own colour and place, so the mix holds still
// wherever the picture does (dots never crawl from frame to frame, an identical frame comes out
// identical, the threads that make a clip cannot change it), and a pixel never takes a colour
// beyond the entries next to its nearest one. A pixel whose colour is in the palette keeps
// that entry.
class BlueNoiseDither {
 public:
  explicit BlueNoiseDither(ColourMap& map);

  // Maps `width` pixels of `in` (0x00RRGGBB), row `y` from the top, to indices in `out`.
  void mapRow(const std::uint32_t* in, std::uint8_t* out, std::size_t width, std::int64_t y);

 private:
  ColourMap& map_;
  // Per entry, the amplitude of the offsets: a share of the distance to the nearest other
  // colour of the palette, in sixteenths of a level.
  std::array<std::int32_t, 256> spacing_{};
  std::vector<std::uint32_t> moved_;  // the row's pixels, moved by the noise
};

}  // namespace quintorel
