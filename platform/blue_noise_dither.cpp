// Blue noise ordered dithering, as strong as the palette's spacing around each pixel.
#include "platform/blue_noise_dither.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/blue_noise.h"

namespace quintorel {

namespace {

// Where each channel reads the tile: apart, so that the three offsets of a pixel are unrelated
// and the mix reaches entries in every direction, not only along the grey axis.
constexpr int kChannelShift[3][2] = {{0, 0}, {21, 43}, {42, 11}};
// How much of the spacing the offsets span, in sixteenths of a level a level: a full spacing mixes
// slow ramps evenly, but the dots it adds to a photograph's fine detail cost more than the
// last of the ramps' evenness is worth (butteraugli, on a pan and on a sky).
constexpr double kStrength = 14.0;

int channel(std::uint32_t rgb, int c) { return static_cast<int>((rgb >> (16 - 8 * c)) & 0xFF); }

}  // namespace

BlueNoiseDither::BlueNoiseDither(ColourMap& map) : map_(map) {
  const Palette& table = map.palette();
  const std::uint32_t count = std::min<std::uint32_t>(table.count, 256);
  for (std::uint32_t i = 0; i < count; ++i) {
    int closest = std::numeric_limits<int>::max();
    const Rgb& e = table.entries[i];
    for (std::uint32_t j = 0; j < count; ++j) {
      const int d = squaredDistance(table.entries[j], e.red, e.green, e.blue);
      if (d > 0) closest = std::min(closest, d);
    }
    spacing_[i] = closest == std::numeric_limits<int>::max()
                      ? 0
                      : static_cast<std::int32_t>(std::lround(kStrength * std::sqrt(closest)));
  }
}

void BlueNoiseDither::mapRow(const std::uint32_t* in, std::uint8_t* out, std::size_t width,
                             std::int64_t y) {
  moved_.resize(width);
  map_.mapRow(in, out, width);
  const Palette& table = map_.palette();
  const std::uint8_t* noise[3];
  for (int c = 0; c < 3; ++c) noise[c] = kBlueNoise[(y + kChannelShift[c][1]) & 63];
  // Where each pixel goes, for all of the row, then the row is mapped again at once: loops
  // without branches that the compiler turns into vector code, look-ups that overlap.
  for (std::size_t x = 0; x < width; ++x) {
    const Rgb& e = table.entries[out[x]];
    const std::uint32_t rgb = in[x] & 0xFFFFFF;
    const bool exact = rgb == static_cast<std::uint32_t>(e.red << 16 | e.green << 8 | e.blue);
    const std::int32_t amplitude = exact ? 0 : spacing_[out[x]];
    std::uint32_t moved = 0;
    for (int c = 0; c < 3; ++c) {
      // (threshold - 127.5) / 256 of the amplitude, rounded: centred, so no colour drifts.
      const std::int32_t threshold = noise[c][(x + kChannelShift[c][0]) & 63];
      const std::int32_t offset = ((2 * threshold - 255) * amplitude + 4096) >> 13;
      moved = moved << 8 | static_cast<std::uint32_t>(std::clamp(channel(rgb, c) + offset, 0, 255));
    }
    moved_[x] = moved;
  }
  map_.mapRow(moved_.data(), out, width);
}

}  // namespace quintorel
