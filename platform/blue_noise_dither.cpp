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

constexpr std::uint32_t kNoColour = 0xFFFFFFFF;

std::uint32_t slotOf(std::uint32_t rgb) { return (rgb * 0x9E3779B1u) >> 20; }  // 12 bits

std::uint32_t boxOf(std::uint32_t rgb) {
  return ((rgb >> 9) & 0x7C00) | ((rgb >> 6) & 0x3E0) | ((rgb >> 3) & 0x1F);
}

}  // namespace

BlueNoiseDither::BlueNoiseDither(const Palette& palette)
    : palette_(palette), amplitude_(std::size_t{1} << 15, kUnfilled) {
  const std::uint32_t count = std::min<std::uint32_t>(palette.count, 256);
  palette_.count = count;
  colours_.fill(kNoColour);
  terms_.resize(std::size_t{64} * 3 * 64);
  for (int y = 0; y < 64; ++y) {
    for (int c = 0; c < 3; ++c) {
      const std::uint8_t* noise = kBlueNoise[(y + kChannelShift[c][1]) & 63];
      for (int x = 0; x < 64; ++x) {
        terms_[(static_cast<std::size_t>(y) * 3 + c) * 64 + x] =
            static_cast<std::int16_t>(16 * (2 * noise[(x + kChannelShift[c][0]) & 63] - 255));
      }
    }
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t rgb = rgbOf(palette.entries[i]);
    holdsColour_[boxOf(rgb) >> 6] |= std::uint64_t{1} << (boxOf(rgb) & 63);
    std::uint32_t* window = colours_.data() + slotOf(rgb);
    std::uint32_t* free = std::find_if(window, window + kWindow,
                                       [&](std::uint32_t c) { return c == kNoColour || c == rgb; });
    if (free != window + kWindow)
      *free = rgb;
    else
      crowded_ = true;
    sorted_.push_back(rgb);
  }
  std::sort(sorted_.begin(), sorted_.end());
}

double BlueNoiseDither::spacingAround(std::uint32_t rgb) const {
  const int r = static_cast<int>(rgb >> 16), g = static_cast<int>(rgb >> 8 & 0xFF),
            b = static_cast<int>(rgb & 0xFF);
  constexpr int kNone = std::numeric_limits<int>::max();
  int nearest = kNone, next = kNone;
  std::uint32_t first = 0, second = 0;
  for (std::uint32_t i = 0; i < palette_.count; ++i) {
    const int d = squaredDistance(palette_.entries[i], r, g, b);
    if (d < nearest) {
      next = nearest, second = first;
      nearest = d, first = i;
    } else if (d < next && !(palette_.entries[i] == palette_.entries[first])) {
      next = d, second = i;
    }
  }
  if (next == kNone) return 0.0;
  const Rgb& e = palette_.entries[second];
  return std::sqrt(squaredDistance(palette_.entries[first], e.red, e.green, e.blue));
}

std::int32_t BlueNoiseDither::fillBox(std::uint32_t box) {
  const std::uint32_t centre =
      (box & 0x7C00) << 9 | (box & 0x3E0) << 6 | (box & 0x1F) << 3 | 0x040404;
  const long amplitude = std::min(std::lround(kStrength * spacingAround(centre)),
                                  long{std::numeric_limits<std::int16_t>::max() >> 1});
  amplitude_[box] =
      static_cast<std::int16_t>(amplitude << 1 | (holdsColour_[box >> 6] >> (box & 63) & 1));
  return amplitude_[box];
}

inline bool BlueNoiseDither::inPalette(std::uint32_t rgb) const {
  if (crowded_) return std::binary_search(sorted_.begin(), sorted_.end(), rgb);
  const std::uint32_t* window = colours_.data() + slotOf(rgb);
  bool found = false;
  for (std::size_t i = 0; i < kWindow; ++i) found |= window[i] == rgb;
  return found;
}

void BlueNoiseDither::mapRow(ColourMap& map, const std::uint32_t* in, std::uint8_t* out,
                             std::size_t width, std::int64_t y) {
  moved_.resize(width);
  // Runs of 64 pixels from a multiple of 64 read the row's terms from their start.
  const std::int16_t* terms = terms_.data() + static_cast<std::size_t>(y & 63) * 3 * 64;
  std::int16_t amplitudes[64];
  std::uint8_t suspect[64];
  for (std::size_t start = 0; start < width; start += 64) {
    const std::size_t n = std::min<std::size_t>(64, width - start);
    const std::uint32_t* pixels = in + start;
    // The pixels of boxes that hold a palette colour are set aside without a branch and told
    // apart afterwards: which pixels they are follows the picture, not a pattern a branch
    // predictor could learn, and a missed guess would stall the look-ups that overlap here.
    std::uint32_t boxes[64];
    for (std::size_t i = 0; i < n; ++i) boxes[i] = boxOf(pixels[i]);  // vector code
    std::size_t suspects = 0;
    for (std::size_t i = 0; i < n; ++i) {
      std::int32_t kept = amplitude_[boxes[i]];
      if (kept == kUnfilled) kept = fillBox(boxes[i]);
      amplitudes[i] = static_cast<std::int16_t>(kept >> 1);
      suspect[suspects] = static_cast<std::uint8_t>(i);
      suspects += static_cast<std::size_t>(kept & 1);
    }
    for (std::size_t k = 0; k < suspects; ++k) {
      const bool exact = inPalette(pixels[suspect[k]] & 0xFFFFFF);
      amplitudes[suspect[k]] = static_cast<std::int16_t>(exact ? 0 : amplitudes[suspect[k]]);
    }
    std::uint32_t* moved = moved_.data() + start;
    for (std::size_t i = 0; i < n; ++i) {
      std::uint32_t packed = 0;
      for (int c = 0; c < 3; ++c) {
        // The top half of the product is the offset in half levels, rounded down; one half
        // level more, halved, rounds it to the nearest level: centred, so no colour drifts.
        const auto halves = static_cast<std::int16_t>((terms[c * 64 + i] * amplitudes[i]) >> 16);
        const auto level =
            static_cast<std::int16_t>(((pixels[i] >> (16 - 8 * c)) & 0xFF) + ((halves + 1) >> 1));
        packed = packed << 8 | static_cast<std::uint32_t>(std::clamp<std::int16_t>(level, 0, 255));
      }
      moved[i] = packed;
    }
  }
  map.mapRow(moved_.data(), out, width);
}

}  // namespace quintorel
