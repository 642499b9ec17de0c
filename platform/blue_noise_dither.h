// Ordered dithering onto a palette with a tile of blue noise.
#pragma once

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
  // Which code moves the pixels: the processor's widest vector instructions where it has them,
  // or plain C++ on any processor. Both give the same indices; Plain is there to show that.
  enum class Code { Fastest, Plain };

  // Keeps what it works out of the palette as pixels need it: worth keeping for every frame
  // under the same palette. Mapping changes it: one thread at a time.
  explicit BlueNoiseDither(const Palette& palette, Code code = Code::Fastest);

  const Palette& palette() const { return palette_; }
  // Maps `width` pixels of `in` (0x00RRGGBB), row `y` from the top, to indices in `out`,
  // through `map`, a map of the same palette.
  void mapRow(ColourMap& map, const std::uint32_t* in, std::uint8_t* out, std::size_t width,
              std::int64_t y);

 private:
  // The distance between the two colours of the palette nearest to `rgb`, in levels (0 if
  // the palette has fewer than two): the step a pixel there is mixed across. The distance
  // from the nearest entry to its own nearest neighbour is often a step sideways, smaller, and
  // a ramp dithered with too little of its step shows faint bands.
  double spacingAround(std::uint32_t rgb) const;
  std::uint32_t fillBox(std::uint32_t box);
  // Moves `n` (at most 64) pixels from a multiple of 64 by the noise, `terms` being their row's.
  void moveRun(const std::int16_t* terms, const std::uint32_t* pixels, std::uint32_t* moved,
               std::size_t n);

  Palette palette_;
  // Per box of 8 x 8 x 8 colours (red, green, blue, five bits each): the amplitude of the
  // offsets there in the top 16 bits, in sixteenths of a level (a share of the spacing around
  // the box's centre), or a bit (kUnfilled) until a pixel falls into the box; and in the
  // bottom 9 bits the number of the box's bitmap in colourBits_. One look-up and one bit tell
  // a pixel both its amplitude and whether its colour is in the palette, without a branch: a
  // smooth picture has many pixels of exactly an entry's colour, scattered as its rounding
  // falls.
  std::vector<std::uint32_t> boxes_;
  // Bitmaps of the 512 colours of a box (16 words each, bit number red, green, blue, three bits
  // each), a bit set for each palette colour. Bitmap 0, empty, serves every box that holds
  // none; at most 256 others, 16 KiB in all.
  std::vector<std::uint32_t> colourBits_;
  // Per row of the tile, pixel and byte of a pixel in memory, 32 * (threshold - 127.5) for the
  // channel held there (0 for the unused byte), each channel reading the tile at its own
  // place: a row's pixels are moved byte by byte. Sixteen bits are enough for every term,
  // amplitude and level, so that loop becomes vector code on any x86-64.
  std::vector<std::int16_t> terms_;
  // The row's pixels moved by the noise.
  std::vector<std::uint32_t> moved_;
  // Whether runs of 64 pixels are moved with AVX2 (Intel processors since 2013, AMD since 2015).
  bool avx2_ = false;
};

}  // namespace quintorel
