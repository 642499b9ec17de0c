// A logical palette of up to 256 colours, as handed to the conversion to 8 bits.
#pragma once

#include <array>
#include <cstdint>

namespace quintorel {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Palette {
  std::uint32_t count = 0;  // entries[0, count) are in use
  std::array<Rgb, 256> entries{};
};

// The measure by which an entry is nearest to a colour: the squared distance in RGB.
inline int squaredDistance(const Rgb& c, int red, int green, int blue) {
  return (c.red - red) * (c.red - red) + (c.green - green) * (c.green - green) +
         (c.blue - blue) * (c.blue - blue);
}

}  // namespace quintorel
