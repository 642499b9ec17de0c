// Indexed PNG files put together byte by byte, for the kinds ImageMagick 6 does not write
// (1-bit indices: it writes 2 bits for two colours).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace quintorel::test {

struct IndexedPng {
  int width = 0;
  int height = 0;
  int bitDepth = 1;                                  // 1, 2, 4 or 8
  std::vector<std::array<std::uint8_t, 3>> palette;  // PLTE, R G B
  std::vector<std::uint8_t> alphas;                  // tRNS, one per first entries; none when empty
  std::vector<std::uint8_t> indices;                 // width * height, top row first
};

// The whole file: signature, IHDR, PLTE, tRNS, one IDAT with unfiltered rows, IEND.
std::vector<std::uint8_t> makeIndexedPng(const IndexedPng& picture);

}  // namespace quintorel::test
