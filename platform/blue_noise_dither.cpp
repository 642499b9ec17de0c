// Blue noise ordered dithering, as strong as the palette's spacing around each pixel.
#include "platform/blue_noise_dither.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "platform/blue_noise.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUINTOREL_DITHER_AVX2 1
#else
#define QUINTOREL_DITHER_AVX2 0
#endif

#if QUINTOREL_DITHER_AVX2
#include <immintrin.h>
#endif

namespace quintorel {

namespace {

// Where each channel reads the tile: apart, so that the three offsets of a pixel are unrelated
// and the mix reaches entries in every direction, not only along the grey axis.
constexpr int kChannelShift[3][2] = {{0, 0}, {21, 43}, {42, 11}};
// How much of the spacing the offsets span, in sixteenths: a full spacing mixes slow ramps
// evenly, but the dots it adds to a photograph's fine detail cost more than the last of the
// ramps' evenness is worth (butteraugli, on a pan and on a sky).
constexpr double kStrength = 14.0;

// In a box's entry until its amplitude is worked out.
constexpr std::uint32_t kUnfilled = 0x8000;

std::uint32_t rgbOf(const Rgb& c) {
  return static_cast<std::uint32_t>(c.red << 16 | c.green << 8 | c.blue);
}

std::uint32_t boxOf(std::uint32_t rgb) {
  return ((rgb >> 9) & 0x7C00) | ((rgb >> 6) & 0x3E0) | ((rgb >> 3) & 0x1F);
}

// The bottom three bits of red, green and blue: the colour's bit in its box's bitmap.
std::uint32_t placeInBox(std::uint32_t rgb) {
  return ((rgb >> 10) & 0x1C0) | ((rgb >> 5) & 0x38) | (rgb & 0x7);
}

// Where the byte of a channel (by its shift in 0x00RRGGBB) lies in a pixel in memory.
constexpr int byteOf(int shift) {
  return std::endian::native == std::endian::little ? shift / 8 : 3 - shift / 8;
}

#if QUINTOREL_DITHER_AVX2
// Sixteen bytes' levels moved by the noise: `term` times `amplitudes`, rounded as moveRun()
// rounds them, added to `source`.
__attribute__((target("avx2"), always_inline)) inline __m256i movedLevels(__m256i source,
                                                                          __m256i term,
                                                                          __m256i amplitudes) {
  const __m256i halves = _mm256_mulhi_epi16(term, amplitudes);
  return _mm256_add_epi16(source,
                          _mm256_srai_epi16(_mm256_add_epi16(halves, _mm256_set1_epi16(1)), 1));
}

// moveRun() on a run of 64 pixels, eight at a time, with AVX2's gathers for the look-ups that
// the plain code makes one by one (most of its time): the same arithmetic to the bit. Returns
// false, having moved some pixels or none, when a pixel's box is not filled yet. Where the
// gather instruction is slow (Intel's processors from Skylake to Tiger Lake with the microcode
// against Downfall, AMD's before Zen 3), eight reads of single words may well be faster;
// where it is not, as on the Xeon of the benchmarks, they make the pan's mapping an eighth
// slower.
__attribute__((target("avx2"))) bool moveRunAvx2(const std::uint32_t* boxes,
                                                 const std::uint32_t* colourBits,
                                                 const std::int16_t* terms,
                                                 const std::uint32_t* pixels,
                                                 std::uint32_t* moved) {
  const __m256i one = _mm256_set1_epi32(1), zero = _mm256_setzero_si256();
  const __m256i unfilled = _mm256_set1_epi32(kUnfilled), bitmap = _mm256_set1_epi32(0x1FF);
  const __m256i boxRed = _mm256_set1_epi32(0x7C00), boxGreen = _mm256_set1_epi32(0x3E0),
                boxBlue = _mm256_set1_epi32(0x1F);
  const __m256i placeRed = _mm256_set1_epi32(0x1C0), placeGreen = _mm256_set1_epi32(0x38),
                placeBlue = _mm256_set1_epi32(0x7), bit = _mm256_set1_epi32(31);
  for (std::size_t i = 0; i < 64; i += 8) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i));
    const __m256i box =
        _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(p, 9), boxRed),
                                        _mm256_and_si256(_mm256_srli_epi32(p, 6), boxGreen)),
                        _mm256_and_si256(_mm256_srli_epi32(p, 3), boxBlue));
    const __m256i kept = _mm256_i32gather_epi32(reinterpret_cast<const int*>(boxes), box, 4);
    if (!_mm256_testz_si256(kept, unfilled)) return false;
    const __m256i place =
        _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(p, 10), placeRed),
                                        _mm256_and_si256(_mm256_srli_epi32(p, 5), placeGreen)),
                        _mm256_and_si256(p, placeBlue));
    const __m256i word =
        _mm256_i32gather_epi32(reinterpret_cast<const int*>(colourBits),
                               _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(kept, bitmap), 4),
                                               _mm256_srli_epi32(place, 5)),
                               4);
    const __m256i inPalette =
        _mm256_and_si256(_mm256_srlv_epi32(word, _mm256_and_si256(place, bit)), one);
    const __m256i amplitude =
        _mm256_and_si256(_mm256_srli_epi32(kept, 16), _mm256_sub_epi32(inPalette, one));
    // Each amplitude in both halves of its lane, then each lane twice: the amplitudes of pixels
    // 0, 1 | 4, 5 and of 2, 3 | 6, 7, a 16-bit lane for each byte, as unpacking the pixels'
    // bytes lays those out.
    const __m256i pair = _mm256_or_si256(amplitude, _mm256_slli_epi32(amplitude, 16));
    const __m256i terms0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(terms + 4 * i));
    const __m256i terms1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(terms + 4 * i + 16));
    const __m256i low =
        movedLevels(_mm256_unpacklo_epi8(p, zero), _mm256_permute2x128_si256(terms0, terms1, 0x20),
                    _mm256_unpacklo_epi32(pair, pair));
    const __m256i high =
        movedLevels(_mm256_unpackhi_epi8(p, zero), _mm256_permute2x128_si256(terms0, terms1, 0x31),
                    _mm256_unpackhi_epi32(pair, pair));
    // Packing saturates to 0-255: the clamp.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(moved + i), _mm256_packus_epi16(low, high));
  }
  return true;
}
#endif

}  // namespace

BlueNoiseDither::BlueNoiseDither(const Palette& palette, Code code)
    : palette_(palette), boxes_(std::size_t{1} << 15, kUnfilled), colourBits_(16, 0) {
#if QUINTOREL_DITHER_AVX2
  avx2_ = code == Code::Fastest && __builtin_cpu_supports("avx2");
#else
  static_cast<void>(code);
#endif
  const std::uint32_t count = std::min<std::uint32_t>(palette.count, 256);
  palette_.count = count;
  terms_.assign(std::size_t{64} * 64 * 4, 0);
  for (int y = 0; y < 64; ++y) {
    for (int c = 0; c < 3; ++c) {
      const std::uint8_t* noise = kBlueNoise[(y + kChannelShift[c][1]) & 63];
      for (int x = 0; x < 64; ++x) {
        terms_[(static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)) * 4 +
               byteOf(16 - 8 * c)] =
            static_cast<std::int16_t>(16 * (2 * noise[(x + kChannelShift[c][0]) & 63] - 255));
      }
    }
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t rgb = rgbOf(palette.entries[i]);
    std::uint32_t& kept = boxes_[boxOf(rgb)];
    if ((kept & 0x1FF) == 0) {
      kept |= static_cast<std::uint32_t>(colourBits_.size() / 16);
      colourBits_.resize(colourBits_.size() + 16, 0);
    }
    const std::uint32_t place = placeInBox(rgb);
    colourBits_[(kept & 0x1FF) * 16 + (place >> 5)] |= std::uint32_t{1} << (place & 31);
  }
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

std::uint32_t BlueNoiseDither::fillBox(std::uint32_t box) {
  const std::uint32_t centre =
      (box & 0x7C00) << 9 | (box & 0x3E0) << 6 | (box & 0x1F) << 3 | 0x040404;
  const long amplitude = std::min(std::lround(kStrength * spacingAround(centre)),
                                  long{std::numeric_limits<std::int16_t>::max() >> 1});
  return boxes_[box] = static_cast<std::uint32_t>(amplitude) << 16 | (boxes_[box] & 0x1FF);
}

void BlueNoiseDither::mapRow(ColourMap& map, const std::uint32_t* in, std::uint8_t* out,
                             std::size_t width, std::int64_t y) {
  moved_.resize(width);
  // Runs of 64 pixels from a multiple of 64 read the row's terms from their start.
  const std::int16_t* terms = terms_.data() + static_cast<std::size_t>(y & 63) * 64 * 4;
  for (std::size_t start = 0; start < width; start += 64) {
    const std::size_t n = std::min<std::size_t>(64, width - start);
#if QUINTOREL_DITHER_AVX2
    // A run that meets a box not yet filled goes the plain way, which fills it.
    if (n == 64 && avx2_ &&
        moveRunAvx2(boxes_.data(), colourBits_.data(), terms, in + start, moved_.data() + start)) {
      continue;
    }
#endif
    moveRun(terms, in + start, moved_.data() + start, n);
  }
  map.mapRow(moved_.data(), out, width);
}

void BlueNoiseDither::moveRun(const std::int16_t* terms, const std::uint32_t* pixels,
                              std::uint32_t* moved, std::size_t n) {
  // Each pixel's amplitude; none for a palette colour. The pixels of boxes that hold a palette
  // colour are set aside without a branch and looked up afterwards: which pixels they are
  // follows the picture, not a pattern a branch predictor could learn.
  std::uint32_t amplitudes[64], bitmaps[64];
  std::uint8_t suspects[64];
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t box = boxOf(pixels[i]);
    std::uint32_t kept = boxes_[box];
    if (kept & kUnfilled) kept = fillBox(box);
    amplitudes[i] = kept >> 16;
    bitmaps[i] = (kept & 0x1FF) * 16;
    suspects[count] = static_cast<std::uint8_t>(i);
    count += (kept & 0x1FF) != 0;
  }
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = suspects[k];
    const std::uint32_t place = placeInBox(pixels[i]);
    const std::uint32_t inPalette = colourBits_[bitmaps[i] + (place >> 5)] >> (place & 31) & 1;
    amplitudes[i] &= inPalette - 1;
  }
  std::int16_t fourTimes[64 * 4];  // an amplitude for each byte
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t c = 0; c < 4; ++c) {
      fourTimes[4 * i + c] = static_cast<std::int16_t>(amplitudes[i]);
    }
  }
  const auto* source = reinterpret_cast<const std::uint8_t*>(pixels);
  auto* bytes = reinterpret_cast<std::uint8_t*>(moved);
  for (std::size_t k = 0; k < 4 * n; ++k) {
    // The top half of the product is the offset in half levels, rounded down; one half level
    // more, halved, rounds it to the nearest level: centred, so no colour drifts.
    const auto halves = static_cast<std::int16_t>((terms[k] * fourTimes[k]) >> 16);
    const auto level = static_cast<std::int16_t>(source[k] + ((halves + 1) >> 1));
    bytes[k] = static_cast<std::uint8_t>(std::clamp<std::int16_t>(level, 0, 255));
  }
}

}  // namespace quintorel
