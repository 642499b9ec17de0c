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
  // A bit per box that holds a palette colour, and those colours in a hash table where each
  // lies within kWindow slots of its hash: a smooth picture can have many pixels of exactly an
  // entry's colour, and reading the whole window every time costs no guess that can miss. At
  // most 256 of 4096 slots are taken, so a window almost never overflows; if one does
  // (crowded_), the colours are searched sorted instead.
  static constexpr std::size_t kWindow = 4;
  std::array<std::uint64_t, 512> holdsColour_{};
  std::array<std::uint32_t, 4096 + kWindow - 1> colours_;
  bool crowded_ = false;
  std::vector<std::uint32_t> sorted_;
  // Per row of the tile and channel, 32 * (threshold - 127.5) along the row, each channel
  // reading the tile at its own place. Sixteen bits are enough for every term, amplitude and
  // level, so the loops over a row become vector code on any x86-64.
  std::vector<std::int16_t> terms_;
  // The row's pixels moved by the noise.
  std::vector<std::uint32_t> moved_;
};

}  // namespace quintorel
