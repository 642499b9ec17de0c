// The BI_RLE8 row coder's AVX-512 paths.
#include "video/rle8_avx512.h"

#include <algorithm>
#include <array>
#include <bit>

#include "video/rle8_steps.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define QUINTOREL_RLE8_AVX512 1
#include <immintrin.h>
#else
#define QUINTOREL_RLE8_AVX512 0
#endif

namespace quintorel::rle8 {

#if QUINTOREL_RLE8_AVX512

// GCC 12 warns of the undefined vector its own headers give some of the intrinsics below (its
// bug 105593, mended in GCC 13).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// What the paths below use, each of which hasAvx512Paths() asks the processor for.
#define QUINTOREL_AVX512 target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")

bool hasAvx512Paths() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
         __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

namespace {

// 64 bits of `words` from bit `at` on.
std::uint64_t bitsFrom(const std::uint64_t* words, int at) {
  const auto word = static_cast<std::size_t>(at) / 64;
  const int shift = at % 64;
  // Shifted twice so that a shift of 0 takes nothing of the next word.
  return words[word] >> shift | (words[word + 1] << 1) << (63 - shift);
}

}  // namespace

// Going back, each piece's step is a map from the state after it to the state before it; the
// maps of 16 pieces are composed in four turns of a byte permute (each lane with the lane 1,
// 2, 4 and 8 above it), which gives the state after every piece of the 16 from the state after
// the last. With the states known, the switches of each piece are put in order and packed by
// the compress, the pieces taken in their order.
__attribute__((QUINTOREL_AVX512)) std::size_t switchesCompressed(const std::uint32_t* steps,
                                                                 const std::int32_t* starts,
                                                                 std::size_t pieces,
                                                                 std::uint8_t* takens,
                                                                 int* switches) {
  // Each lane of a map: the state before for the states 0, 1 and 2 after, a byte each.
  const __m512i same = _mm512_set1_epi32(0x00020100);
  const __m512i fromBits = _mm512_set1_epi32(0x00030303);
  // The lane's first byte, in every byte of the lane.
  const __m512i laneBytes = _mm512_mullo_epi32(
      _mm512_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60),
      _mm512_set1_epi32(0x01010101));
  // Each piece's step and whether the piece after it takes its open stretch on (bit 7), going
  // back from the last 16 pieces.
  std::uint32_t state = kClosed;  // after the 16 pieces
  for (std::size_t end = pieces; end > 0;) {
    const std::size_t base = end > 16 ? end - 16 : 0;
    const auto valid = static_cast<__mmask16>((1u << (end - base)) - 1);
    const __m512i stepBytes = _mm512_maskz_loadu_epi32(valid, steps + base);
    // Lanes past the last piece map each state to itself.
    __m512i maps = _mm512_mask_and_epi32(same, valid, stepBytes, fromBits);
    maps = _mm512_permutexvar_epi8(_mm512_add_epi8(_mm512_alignr_epi32(same, maps, 1), laneBytes),
                                   maps);
    maps = _mm512_permutexvar_epi8(_mm512_add_epi8(_mm512_alignr_epi32(same, maps, 2), laneBytes),
                                   maps);
    maps = _mm512_permutexvar_epi8(_mm512_add_epi8(_mm512_alignr_epi32(same, maps, 4), laneBytes),
                                   maps);
    maps = _mm512_permutexvar_epi8(_mm512_add_epi8(_mm512_alignr_epi32(same, maps, 8), laneBytes),
                                   maps);
    // Lane j now maps the state after the 16 pieces to the state before piece j; the state
    // after piece j is the lane above's.
    const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(8 * state));
    const __m512i after = _mm512_and_si512(
        _mm512_srl_epi32(_mm512_alignr_epi32(same, maps, 1), shift), _mm512_set1_epi32(3));
    const __m512i taken = _mm512_and_si512(
        _mm512_srlv_epi32(stepBytes, _mm512_slli_epi32(after, 3)), _mm512_set1_epi32(0xFF));
    const __m512i takenOn = _mm512_slli_epi32(_mm512_min_epu32(after, _mm512_set1_epi32(1)), 7);
    _mm512_mask_cvtepi32_storeu_epi8(takens + base, valid, _mm512_or_si512(taken, takenOn));
    state = (static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(maps))) >>
             (8 * state)) &
            3;
    end = base;
  }

  // The switches of each piece in order: after its first pixel, or where a stretch begins;
  // then at its end, where a stretch left open is not taken on.
  static constexpr auto kBits = [] {
    std::array<std::uint32_t, 32> bits{};
    for (std::size_t i = 0; i < kSwitches.size(); ++i) {
      const Switches& s = kSwitches[i];
      bits[i] = s.leavesOpen | s.begins << 1 | s.beginsAtLast << 2 | s.endsAfterFirst << 3;
    }
    return bits;
  }();
  static constexpr auto kInterleaved = [] {
    std::array<std::uint32_t, 32> lanes{};
    for (std::uint32_t i = 0; i < 16; ++i) {
      lanes[2 * i] = i;
      lanes[2 * i + 1] = 16 + i;
    }
    return lanes;
  }();
  const __m512i bitsLow = _mm512_loadu_si512(kBits.data());
  const __m512i bitsHigh = _mm512_loadu_si512(kBits.data() + 16);
  const __m512i firstEight = _mm512_loadu_si512(kInterleaved.data());
  const __m512i lastEight = _mm512_loadu_si512(kInterleaved.data() + 16);
  const __m512i one = _mm512_set1_epi32(1);
  int* out = switches;
  for (std::size_t base = 0; base < pieces; base += 16) {
    const std::size_t count = std::min<std::size_t>(pieces - base, 16);
    const auto valid = static_cast<__mmask16>((1u << count) - 1);
    const __m512i takenBytes = _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(valid, takens + base));
    const __m512i bits = _mm512_permutex2var_epi32(
        bitsLow, _mm512_and_si512(takenBytes, _mm512_set1_epi32(31)), bitsHigh);
    const __m512i first = _mm512_maskz_loadu_epi32(valid, starts + base);
    const __m512i last = _mm512_maskz_loadu_epi32(valid, starts + base + 1);
    const __mmask16 leavesOpen = _mm512_mask_test_epi32_mask(valid, bits, one);
    const __mmask16 begins = _mm512_mask_test_epi32_mask(valid, bits, _mm512_set1_epi32(2));
    const __mmask16 atLast = _mm512_test_epi32_mask(bits, _mm512_set1_epi32(4));
    const __mmask16 afterFirst = _mm512_mask_test_epi32_mask(valid, bits, _mm512_set1_epi32(8));
    const __mmask16 takenOn = _mm512_test_epi32_mask(takenBytes, _mm512_set1_epi32(0x80));
    const __m512i opening = _mm512_mask_blend_epi32(
        afterFirst, _mm512_mask_blend_epi32(atLast, first, _mm512_sub_epi32(last, one)),
        _mm512_add_epi32(first, one));
    const std::uint32_t chosen =
        _pdep_u32(static_cast<std::uint32_t>(afterFirst | begins), 0x55555555) |
        _pdep_u32(static_cast<std::uint32_t>(leavesOpen & ~takenOn), 0xAAAAAAAA);
    const auto low = static_cast<__mmask16>(chosen), high = static_cast<__mmask16>(chosen >> 16);
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi32(
                                 low, _mm512_permutex2var_epi32(opening, firstEight, last)));
    out += std::popcount(static_cast<unsigned>(low));
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi32(
                                 high, _mm512_permutex2var_epi32(opening, lastEight, last)));
    out += std::popcount(static_cast<unsigned>(high));
  }
  return static_cast<std::size_t>(out - switches);
}

namespace {

// Bits from `at` to `to`, at most 64.
__attribute__((QUINTOREL_AVX512, always_inline)) inline std::uint64_t below(int at, int to) {
  return to - at >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (to - at)) - 1;
}

// `count` pixels of the index at `at` as one run.
__attribute__((QUINTOREL_AVX512, always_inline)) inline std::uint8_t* run(const std::uint8_t* row,
                                                                          int at, int count,
                                                                          std::uint8_t* out) {
  out[0] = static_cast<std::uint8_t>(count);
  out[1] = row[at];
  return out + 2;
}

// Pixels `from` to `to` as the fewest runs, none longer than 255 pixels. Up to 64 pixels a
// turn, with no branch for each run: the first and last pixels of the runs ended in those 64
// are gathered by the byte compress, and the runs' lengths and indices interleaved into the
// coding by a byte permute. A photograph's stretches of runs hold five or six, whose every end
// was a wrong guess of a loop's. Where a run is longer than 16 pixels on average, as in a flat
// picture, the turns of the compress are fewer than the runs, and the runs are written one by
// one.
__attribute__((QUINTOREL_AVX512, always_inline)) inline std::uint8_t* runs(
    const std::uint8_t* row, const std::uint64_t* runStarts, int from, int to, std::uint8_t* out) {
  if (from >= to) return out;
  if (to - from >= 64) {
    int count = 0;
    for (int x = from; x < to; x += 64)
      count += std::popcount(bitsFrom(runStarts, x) & below(x, to));
    if (16 * count < to - from) {
      int previous = from;
      for (int at = from + 1; at < to; at += 64) {
        for (std::uint64_t bits = bitsFrom(runStarts, at) & below(at, to); bits != 0;
             bits &= bits - 1) {
          const int x = at + std::countr_zero(bits);
          out = run(row, previous, x - previous, out);
          previous = x;
        }
      }
      return run(row, previous, to - previous, out);
    }
  }
  static constexpr auto kLanes = [] {
    std::array<std::uint8_t, 64> lanes{};
    for (std::size_t i = 0; i < 64; ++i) lanes[i] = static_cast<std::uint8_t>(i);
    return lanes;
  }();
  // Lane i of the lengths, then lane i of the indices, for i = 0 to 63.
  static constexpr auto kPairs = [] {
    std::array<std::uint8_t, 128> pairs{};
    for (std::size_t i = 0; i < 64; ++i) {
      pairs[2 * i] = static_cast<std::uint8_t>(i);
      pairs[2 * i + 1] = static_cast<std::uint8_t>(64 + i);
    }
    return pairs;
  }();
  const __m512i lanes = _mm512_loadu_si512(kLanes.data());
  const __m512i one = _mm512_set1_epi8(1);
  int at = from;  // begins a run
  while (at < to) {
    const int left = to - at;
    // Bit k: pixel at + k begins a run; pixel at + k ends one.
    const std::uint64_t inside = below(at, to);
    const std::uint64_t starts = (bitsFrom(runStarts, at) | 1) & inside;
    const std::uint64_t ends =
        left > 64 ? bitsFrom(runStarts, at + 1)
                  : (bitsFrom(runStarts, at + 1) & (inside >> 1)) | std::uint64_t{1} << (left - 1);
    if (ends == 0) {
      // One run past these 64 pixels: it ends where the next begins.
      int end = at + 65;
      for (;; end += 64) {
        if (end >= to) {
          end = to;
          break;
        }
        const std::uint64_t next = bitsFrom(runStarts, end) & below(end, to);
        if (next != 0) {
          end += std::countr_zero(next);
          break;
        }
      }
      out = run(row, at, end - at, out);
      at = end;
      continue;
    }
    const auto count = static_cast<unsigned>(std::popcount(ends));
    const __m512i first = _mm512_maskz_compress_epi8(starts, lanes);
    const __m512i last = _mm512_maskz_compress_epi8(ends, lanes);
    const __m512i lengths = _mm512_add_epi8(_mm512_sub_epi8(last, first), one);
    const __m512i indices =
        _mm512_maskz_compress_epi8(starts, _mm512_maskz_loadu_epi8(starts, row + at));
    const __m512i low =
        _mm512_permutex2var_epi8(lengths, _mm512_loadu_si512(kPairs.data()), indices);
    if (count <= 32) {
      _mm512_mask_storeu_epi8(out, _bzhi_u64(~std::uint64_t{0}, 2 * count), low);
    } else {
      _mm512_storeu_si512(out, low);
      _mm512_mask_storeu_epi8(
          out + 64, _bzhi_u64(~std::uint64_t{0}, 2 * count - 64),
          _mm512_permutex2var_epi8(lengths, _mm512_loadu_si512(kPairs.data() + 64), indices));
    }
    out += 2 * count;
    at += 64 - std::countl_zero(ends);
  }
  return out;
}

// Pixels `from` to `to`, 3 to 255 of them, as one absolute stretch: its escape, the indices
// copied 64 at a time, its pad byte.
__attribute__((QUINTOREL_AVX512, always_inline)) inline std::uint8_t* stretch(
    const std::uint8_t* row, int from, int to, std::uint8_t* out) {
  const int length = to - from;
  out[0] = 0;
  out[1] = static_cast<std::uint8_t>(length);
  out += 2;
  for (int k = 0; k < length; k += 64) {
    const __mmask64 bytes = below(from + k, to);
    _mm512_mask_storeu_epi8(out + k, bytes, _mm512_maskz_loadu_epi8(bytes, row + from + k));
  }
  out += length;
  *out = 0;
  return out + (length & 1);
}

}  // namespace

__attribute__((QUINTOREL_AVX512)) std::uint8_t* writeRow(const std::uint8_t* row,
                                                         const std::uint64_t* runStarts,
                                                         const int* switches, std::size_t count,
                                                         int width, std::uint8_t* out) {
  // The switches alternate: the first begins an absolute stretch, the next ends it.
  int from = 0;
  for (std::size_t k = 0; k <= count; ++k) {
    const int to = k < count ? switches[k] : width;
    if (k % 2 == 0 || to - from < 3) {
      out = runs(row, runStarts, from, to, out);
    } else {
      if (to - from > 255) return nullptr;
      out = stretch(row, from, to, out);
    }
    from = to;
  }
  return out;
}

#undef QUINTOREL_AVX512

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#else

bool hasAvx512Paths() { return false; }

std::size_t switchesCompressed(const std::uint32_t*, const std::int32_t*, std::size_t,
                               std::uint8_t*, int*) {
  return 0;
}

std::uint8_t* writeRow(const std::uint8_t*, const std::uint64_t*, const int*, std::size_t, int,
                       std::uint8_t*) {
  return nullptr;
}

#endif

}  // namespace quintorel::rle8
