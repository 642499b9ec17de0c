// A decoded frame made in a test, pixel by pixel.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/device_bitmap.h"

namespace quintorel::test {

// A `width` x `height` frame whose pixel at (x, y), top row first, is `pixel(x, y)` (0xRRGGBB).
inline DeviceBitmap frameOf(std::int32_t width, std::int32_t height,
                            const std::function<std::uint32_t(int x, int y)>& pixel) {
  DeviceBitmap b;
  b.width = width;
  b.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) b.pixels.push_back(pixel(x, y));
  }
  return b;
}

}  // namespace quintorel::test
