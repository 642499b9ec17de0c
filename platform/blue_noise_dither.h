// Ordered dithering onto a palette with a tile of blue noise.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/colour_map.h"
#include "platform/palette.h"

namespace quintorel {

// Each pixel is moved by a fixed offset read from the blue noise tile at its place, spanning
// most of the palette's spacing around its colour, and takes the entry nearest to where it
// went: a flat area or a slow ramp between entries comes out as a fine, even mix of them
// instead of bands. A pixel's index depends only on its own colour and place, so the mix holds
// still wherever the picture does (dots never crawl from frame to frame, an identical frame
// comes out identical, the threads that make a clip cannot change it), and a pixel never
// takes a colour beyond the entries next to its nearest one. A pixel whose colour is in the
// palette keeps that entry.
class BlueNoiseDither {
 public:
  // Keeps what it works out of the palette as pixels need it: worth keeping for every frame
  // under the same palette. Mapping changes it: one thread at a time.
  explicit BlueNoiseDither(const Palette& palette);

  const Palette& palette() const { return palette_; }
  // Maps `width` pixels of `in` (0x00RRGGBB), row `y` from the top, to indices in `out`,
  // through `map`, a map of the same palette.
  void mapRow(ColourMap& map, const std::uint32_t* in, std::uint8_t* out, std::size_t width,
              std::int64_t y);

 private:
  static constexpr std::int16_t kUnfilled = -1;
  bool inPalette(std::uint32_t rgb) const;
  // The distance between the two colours of the palette nearest to `rgb`, in levels (0 if
  // the palette has fewer than two): the step a pixel there is mixed across. The distance
  // from the nearest entry to its own nearest neighbour is often a step sideways, smaller, and
  // a ramp dithered with too little of its step shows faint bands.
  double spacingAround(std::uint32_t rgb) const;
  std::int32_t fillBox(std::uint32_t box);

  Palette palette_;
  // Per box of 8 x 8 x 8 colours (red, green, blue, five bits each), kUnfilled until a pixel
  // falls into it, then twice the amplitude of the offsets there, in sixteenths of a level (a
  // share of the spacing around the box's centre), plus one if the box holds a
  // palette colour: one look-up tells most pixels both.
  std::vector<std::int16_t> amplitude_;
  // A bit per box that holds a palette colour, and those colours in a hash table (open
  // addressing, at most 256 of 4096 slots taken, so a look-up rarely reads a second slot): a
  // smooth picture can have many pixels of exactly an entry's colour.
  std::array<std::uint64_t, 512> holdsColour_{};
  std::array<std::uint32_t, 4096> colours_;
  // The row's pixels moved by the noise.
  std::vector<std::uint32_t> moved_;
};

}  // namespace quintorel
