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
// How much of the spacing the offsets span, in sixteenths: a full spacing mixes slow ramps
// evenly, but the dots it adds to a photograph's fine detail cost more than the last of the
// ramps' evenness is worth (butteraugli, on a pan and on a sky).
constexpr double kStrength = 14.0;

std::uint32_t rgbOf(const Rgb& c) {
  return static_cast<std::uint32_t>(c.red << 16 | c.green << 8 | c.blue);
}

std::uint32_t hashOf(std::uint32_t rgb) { return (rgb * 0x9E3779B1u) >> 17; }  // 15 bits

std::uint32_t boxOf(std::uint32_t rgb) {
  return ((rgb >> 9) & 0x7C00) | ((rgb >> 6) & 0x3E0) | ((rgb >> 3) & 0x1F);
}

}  // namespace

BlueNoiseDither::BlueNoiseDither(const Palette& palette)
    : palette_(palette), amplitude_(std::size_t{1} << 15, kUnfilled) {
  const std::uint32_t count = std::min<std::uint32_t>(palette.count, 256);
  palette_.count = count;
  for (std::uint32_t i = 0; i < count; ++i) {
    int closest = std::numeric_limits<int>::max();
    const Rgb& e = palette.entries[i];
    for (std::uint32_t j = 0; j < count; ++j) {
      const int d = squaredDistance(palette.entries[j], e.red, e.green, e.blue);
      if (d > 0) closest = std::min(closest, d);
    }
    spacing_[i] = closest == std::numeric_limits<int>::max() ? 0.0 : std::sqrt(closest);
    const std::uint32_t rgb = rgbOf(e);
    maybeInPalette_[hashOf(rgb) >> 6] |= std::uint64_t{1} << (hashOf(rgb) & 63);
    colours_.push_back(rgb);
  }
  std::sort(colours_.begin(), colours_.end());
}

std::int32_t BlueNoiseDither::fillBox(std::uint32_t box) {
  const std::uint32_t centre =
      (box & 0x7C00) << 9 | (box & 0x3E0) << 6 | (box & 0x1F) << 3 | 0x040404;
  amplitude_[box] = static_cast<std::int16_t>(
      std::min(std::lround(kStrength * spacing_[nearestEntry(palette_, centre)]),
               long{std::numeric_limits<std::int16_t>::max()}));
  return amplitude_[box];
}

bool BlueNoiseDither::inPalette(std::uint32_t rgb) const {
  return std::binary_search(colours_.begin(), colours_.end(), rgb);
}

void BlueNoiseDither::mapRow(ColourMap& map, const std::uint32_t* in, std::uint8_t* out,
                             std::size_t width, std::int64_t y) {
  moved_.resize(width);
  amplitudes_.resize(width);
  // Per channel, 2 * (threshold - 127.5) along the row's tile row: runs of 64 pixels from a
  // multiple of 64 read it from its start.
  std::int32_t terms[3][64];
  for (int c = 0; c < 3; ++c) {
    const std::uint8_t* noise = kBlueNoise[(y + kChannelShift[c][1]) & 63];
    for (int x = 0; x < 64; ++x) terms[c][x] = 2 * noise[(x + kChannelShift[c][0]) & 63] - 255;
  }
  for (std::size_t x = 0; x < width; ++x) {
    const std::uint32_t rgb = in[x] & 0xFFFFFF;
    const std::uint32_t h = hashOf(rgb);
    const bool maybe = maybeInPalette_[h >> 6] >> (h & 63) & 1;
    const std::uint32_t box = boxOf(rgb);
    const std::int32_t amplitude = amplitude_[box] == kUnfilled ? fillBox(box) : amplitude_[box];
    amplitudes_[x] = maybe && inPalette(rgb) ? 0 : amplitude;
  }
  // Where each pixel goes, for all of the row, in a loop the compiler turns into vector code;
  // then the row is mapped at once, with look-ups that overlap.
  for (std::size_t start = 0; start < width; start += 64) {
    const std::size_t n = std::min<std::size_t>(64, width - start);
    const std::uint32_t* pixels = in + start;
    const std::int32_t* amplitudes = amplitudes_.data() + start;
    std::uint32_t* moved = moved_.data() + start;
    for (std::size_t i = 0; i < n; ++i) {
      std::uint32_t packed = 0;
      for (int c = 0; c < 3; ++c) {
        // (threshold - 127.5) / 256 of the amplitude, rounded: centred, so no colour drifts.
        const std::int32_t offset = (terms[c][i] * amplitudes[i] + 4096) >> 13;
        const auto level = static_cast<std::int32_t>((pixels[i] >> (16 - 8 * c)) & 0xFF) + offset;
        packed = packed << 8 | static_cast<std::uint32_t>(std::clamp(level, 0, 255));
      }
      moved[i] = packed;
    }
  }
  map.mapRow(moved_.data(), out, width);
}

}  // namespace quintorel
