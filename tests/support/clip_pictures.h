// Lists of pictures for the tests that make clips and read them back with outside readers.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace quintorel::test {

// A list of pictures: frame i's colour at (x, y), as 0xRRGGBB.
struct Pictures {
  std::string name;
  int width = 0;
  int height = 0;
  int frames = 0;
  std::function<std::uint32_t(int frame, int x, int y)> pixel;
  int keyInterval = 1;  // with RLE8 coding: a key frame every this many frames
};

inline void PrintTo(const Pictures& pictures, std::ostream* out) { *out << pictures.name; }

// Flat sky and ground, a square that moves across them.
inline std::uint32_t cartoon(int frame, int x, int y) {
  if (x >= 8 + frame * 6 && x < 20 + frame * 6 && y >= 20 && y < 32) return 0xD02020;
  return y < 44 ? 0x80C0F0 : 0x208020;
}

// Every pixel its own shade: in rows of an odd width, absolute stretches with pad bytes.
inline std::uint32_t noise(int frame, int x, int y) {
  const std::uint32_t h = static_cast<std::uint32_t>(x * 73 + y * 151 + frame * 29) * 2654435761u;
  return (h >> 8) & 0xFFFFFF;
}

}  // namespace quintorel::test
