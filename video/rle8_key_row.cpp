// Rle8KeyRow: the dynamic program over a row's pieces, and the coding it chose.
#include "video/rle8_key_row.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quintorel {

namespace {

// Far above any row's bytes, and still far below overflow when a few rows' worth are added.
constexpr std::uint32_t kNever = std::numeric_limits<std::uint32_t>::max() / 4;

// The states between pieces.
enum State : std::uint8_t { kClosed = 0, kEven = 1, kOdd = 2 };

// How a piece was coded, from which state: the step's kind times 4 plus the state before.
// Coding a piece as runs ends the open stretch first, if one is open.
enum Kind : std::uint8_t {
  kRuns = 0,             // the whole piece as runs (single indices and pairs as runs of 1, 2)
  kOpen = 1,             // a new absolute stretch holds the whole piece
  kRunsThenOpen = 2,     // runs, then the piece's last pixel begins an absolute stretch
  kExtend = 3,           // the open stretch takes the whole piece
  kAbsorbCloseRuns = 4,  // the open stretch takes the first pixel and ends; the rest as runs
};

constexpr std::uint32_t step(Kind kind, std::uint32_t from) { return kind * 4 + from; }

// Bytes of `count` equal indices as runs of at most 255.
std::uint32_t runBytes(std::uint32_t count) { return 2 * ((count + 254) / 255); }

// The escapes beyond the first that an absolute stretch of `length` needs when it is cut into
// pieces of 254 (252 before a last piece of 1 or 2), two bytes each.
std::uint32_t cutBytes(std::uint32_t length) { return 2 * ((std::max(length, 2u) - 2) / 254); }

// What an open stretch of `length` costing `bytes` (its escape and pixels counted) costs once
// closed: its pad byte; a stretch of 1 or 2 pixels cannot be absolute and is runs of 1.
std::uint32_t closed(std::uint32_t bytes, std::uint32_t length) {
  return length >= 3 ? bytes + (length & 1) : bytes + length - 2;
}

void copy16(std::uint8_t* to, const std::uint8_t* from) {
#if defined(__SSE2__)
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
#else
  std::memcpy(to, from, 16);
#endif
}

// The coding is written through a cursor into room made for a row's largest coding and 32
// bytes more, with no check of capacity at every byte, from the row with 32 bytes of room
// after it (padded_) so that absolute stretches are copied 16 bytes at a time.
struct Writer {
  const std::uint8_t* row;
  const std::uint64_t* runStarts;  // runStarts_
  std::uint8_t* out;

  // `count` pixels of the index at `at`, as runs of at most 255.
  void run(int at, int count) {
    for (; count > 255; count -= 255, at += 255) {
      out[0] = 255;
      out[1] = row[at];
      out += 2;
    }
    out[0] = static_cast<std::uint8_t>(count);
    out[1] = row[at];
    out += 2;
  }

  // Pixels `from` to `to` as the fewest runs, one for each stretch of equal indices: the
  // stretches are found from the bits of their starts, a cheap step each, not by comparing
  // pixels.
  void runs(int from, int to) {
    if (from >= to) return;
    int previous = from;
    auto word = static_cast<std::size_t>(from) / 64;
    const auto last = static_cast<std::size_t>(to - 1) / 64;
    std::uint64_t bits = runStarts[word] & ~std::uint64_t{1} << (from % 64);
    for (;;) {
      if (word == last && to % 64 != 0) bits &= (std::uint64_t{1} << (to % 64)) - 1;
      while (bits != 0) {
        const int x = static_cast<int>(word * 64) + std::countr_zero(bits);
        bits &= bits - 1;
        run(previous, x - previous);
        previous = x;
      }
      if (word == last) break;
      bits = runStarts[++word];
    }
    run(previous, to - previous);
  }

  // Pixels `from` to `to` as absolute stretches, or as runs when fewer than 3.
  void stretch(int from, int to) {
    int length = to - from;
    if (length < 3) {
      runs(from, to);
      return;
    }
    while (length > 0) {
      int piece = length;
      if (length > 255) piece = length - 254 < 3 ? 252 : 254;
      out[0] = 0;
      out[1] = static_cast<std::uint8_t>(piece);
      out += 2;
      // Most stretches take no more than the first two copies.
      copy16(out, row + from);
      copy16(out + 16, row + from + 16);
      for (int k = 32; k < piece; k += 16) copy16(out + k, row + from + k);
      out += piece;
      *out = 0;
      out += piece & 1;
      from += piece;
      length -= piece;
    }
  }
};

}  // namespace

void Rle8KeyRow::findEqualNeighbours(const std::uint8_t* row, int width) {
  // Bit x of equal_ says whether pixel x equals pixel x + 1, found 16 pixels at a time: a
  // photograph's row has too many short stretches for a branch at every pixel.
  const auto words = static_cast<std::size_t>(width + 63) / 64 + 1;
  equal_.resize(words);
  padded_.resize(static_cast<std::size_t>(width) + 32);
  std::memcpy(padded_.data(), row, static_cast<std::size_t>(width));
  // Past the row, indices that no pixel can equal in a row's last pair.
  std::memset(padded_.data() + width, 0, 32);
  if (width > 0)
    padded_[static_cast<std::size_t>(width)] = static_cast<std::uint8_t>(~row[width - 1]);
  const std::uint8_t* p = padded_.data();
  for (int x = 0; x < width; x += 64) {
    std::uint64_t bits = 0;
    for (int k = 0; k < 64 && x + k < width; k += 16) {
#if defined(__SSE2__)
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x + k));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x + k + 1));
      bits |=
          std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, next)))}
          << k;
#else
      for (int i = 0; i < 16; ++i) {
        bits |= std::uint64_t{p[x + k + i] == p[x + k + i + 1]} << (k + i);
      }
#endif
    }
    equal_[static_cast<std::size_t>(x) / 64] = bits;
  }
  // Pairs past the row's last pixel never count.
  const int pairs = std::max(width - 1, 0);
  equal_[static_cast<std::size_t>(pairs) / 64] &= (std::uint64_t{1} << (pairs % 64)) - 1;
  for (std::size_t w = static_cast<std::size_t>(pairs) / 64 + 1; w < words; ++w) equal_[w] = 0;
  runStarts_.resize(words);
  std::uint64_t before = 0;
  for (std::size_t w = 0; w < words; ++w) {
    runStarts_[w] = ~(equal_[w] << 1 | before >> 63);
    before = equal_[w];
  }
}

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__POPCNT__)
// Counting the pairs in each noisy piece takes one instruction on the processors that have it.
__attribute__((target_clones("popcnt", "default")))
#endif
std::uint32_t
Rle8KeyRow::choose(int width) {
  // The fewest bytes so far in each state, packed with the open stretch's length and the step
  // that reached it so that the least of several offers is one branch-free minimum. An open
  // stretch's escape and pixels are counted, its pad and cuts on closing or growing.
  auto pack = [](std::uint32_t bytes, std::uint32_t open, std::uint32_t how) {
    return std::uint64_t{bytes} << 32 | std::uint64_t{open} << 8 | how;
  };
  auto bytesOf = [](std::uint64_t packed) { return static_cast<std::uint32_t>(packed >> 32); };
  auto openOf = [](std::uint64_t packed) {
    return static_cast<std::uint32_t>(packed >> 8) & 0xFFFFFF;
  };
  constexpr std::uint64_t kNone = std::uint64_t{kNever} << 32;
  std::uint64_t best[3] = {0, kNone, kNone};
  // A row has at most one piece a pixel.
  starts_.resize(static_cast<std::size_t>(width) + 1);
  steps_.resize(static_cast<std::size_t>(width));
  std::size_t pieces = 0;

  // A piece begins where a stretch of kShortestPiece equal indices begins or ends, or where
  // one such stretch meets another of another index; found from equal_ a word at a time, the
  // dynamic program's step is taken on each piece as its end is found.
  static_assert(kShortestPiece == 3);
  const std::size_t words = equal_.size();
  std::uint64_t longBefore = 0, coveredBefore = 0, equalBefore = 0;
  int start = 0;
  bool startEqual = false;
  int pairsBefore = 0;   // equal neighbours before the piece's start
  int pairsInWords = 0;  // in the words before this one
  for (std::size_t w = 0; w * 64 <= static_cast<std::size_t>(width); ++w) {
    const std::uint64_t pairBits = equal_[w];
    const std::uint64_t next = w + 1 < words ? equal_[w + 1] : 0;
    // Bit x: pixels x to x + 2 are equal; pixel x lies in such a stretch; a piece begins at x.
    const std::uint64_t longBits = pairBits & (pairBits >> 1 | next << 63);
    const std::uint64_t covered =
        longBits | longBits << 1 | longBefore >> 63 | longBits << 2 | longBefore >> 62;
    const std::uint64_t shiftedCovered = covered << 1 | coveredBefore >> 63;
    const std::uint64_t shiftedEqual = pairBits << 1 | equalBefore >> 63;
    std::uint64_t bits = (covered ^ shiftedCovered) | (covered & ~shiftedEqual);
    longBefore = longBits;
    coveredBefore = covered;
    equalBefore = pairBits;
    // Pixel 0 begins the first piece; the row's width ends the last.
    const int base = static_cast<int>(w * 64);
    if (w == 0) {
      startEqual = (covered & 1) != 0;
      bits &= ~std::uint64_t{1};
    }
    if (width - base < 64) {
      bits &= (std::uint64_t{1} << (width - base)) - 1;
      bits |= std::uint64_t{1} << (width - base);
    }
    while (bits != 0) {
      const int bit = std::countr_zero(bits);
      bits &= bits - 1;
      const int x = base + bit;
      const int pairsTo = pairsInWords + std::popcount(pairBits & ((std::uint64_t{1} << bit) - 1));
      const auto n = static_cast<std::uint32_t>(x - start);
      const std::uint64_t e = best[kEven];
      const std::uint64_t o = best[kOdd];
      const std::uint32_t openE = openOf(e);
      const std::uint32_t openO = openOf(o);
      const std::uint32_t c = bytesOf(best[kClosed]);
      // A noisy piece takes as many runs as it has pixels less its equal neighbours.
      const std::uint32_t noisyRuns = 2 * (n - static_cast<std::uint32_t>(pairsTo - pairsBefore));
      std::uint64_t toClosed, toEven, toOdd;
      if (std::max(openE, openO) + n <= 255) {
        // No stretch needs a cut. An open stretch of even length (never 0) closes with no pad,
        // one of odd length with one, or as a run of 1 if that is its length. The open stretch
        // taking an equal piece's first pixel and ending then costs what ending it first does
        // or more (its pad is the pixel), and is not offered.
        const std::uint32_t shutO = bytesOf(o) + (openO == 1 ? -1u : 1u);
        const std::uint64_t shut = std::min(
            {pack(c, 0, kClosed), (e & ~std::uint64_t{0xFFFFFFFF}) | kEven, pack(shutO, 0, kOdd)});
        toClosed = shut + (std::uint64_t{startEqual ? 2 : noisyRuns} << 32);
        const std::uint64_t grown = std::uint64_t{n} << 32 | n << 8;
        const std::uint64_t sameParity =
            std::min(pack(c + 2 + n, n, step(kOpen, kClosed)),
                     ((e & ~std::uint64_t{0xFF}) + grown) | step(kExtend, kEven));
        const std::uint64_t otherParity =
            ((o & ~std::uint64_t{0xFF}) + grown) | step(kExtend, kOdd);
        const bool odd = (n & 1) != 0;
        toEven = odd ? otherParity : sameParity;
        toOdd = odd ? sameParity : otherParity;
        // An equal piece here is at most 255 long: one run, then the escape and the pixel.
        const std::uint64_t lastOpens =
            shut + (std::uint64_t{2 + 3} << 32 | 1 << 8 | step(kRunsThenOpen, 0));
        // Offered by every piece, and put out of reach of a noisy one, without a branch on a
        // photograph's unpredictable alternation of pieces.
        toOdd = std::min(toOdd, lastOpens + (std::uint64_t{!startEqual} << 62));
      } else {
        const std::uint32_t ev = bytesOf(e);
        const std::uint32_t od = bytesOf(o);
        // The cheapest way to have no stretch open before the piece: runs begin from it.
        const std::uint64_t shut = std::min({pack(c, 0, kClosed), pack(closed(ev, openE), 0, kEven),
                                             pack(closed(od, openO), 0, kOdd)});
        toClosed = shut + (std::uint64_t{startEqual ? runBytes(n) : noisyRuns} << 32);
        // A new stretch and the even one grown by the piece have the piece's parity, the odd
        // one grown the other.
        const std::uint64_t sameParity = std::min(
            pack(c + 2 + n + cutBytes(n), n, step(kOpen, kClosed)),
            pack(ev + n + cutBytes(openE + n) - cutBytes(openE), openE + n, step(kExtend, kEven)));
        const std::uint64_t otherParity =
            pack(od + n + cutBytes(openO + n) - cutBytes(openO), openO + n, step(kExtend, kOdd));
        const bool odd = (n & 1) != 0;
        toEven = odd ? otherParity : sameParity;
        toOdd = odd ? sameParity : otherParity;
        // Splitting a noisy piece seldom pays: the open stretch takes it for a byte a pixel.
        if (startEqual) {
          const std::uint32_t restAsRuns = runBytes(n - 1);
          toClosed = std::min(
              {toClosed,
               pack(closed(ev + 1 + cutBytes(openE + 1) - cutBytes(openE), openE + 1) + restAsRuns,
                    0, step(kAbsorbCloseRuns, kEven)),
               pack(closed(od + 1 + cutBytes(openO + 1) - cutBytes(openO), openO + 1) + restAsRuns,
                    0, step(kAbsorbCloseRuns, kOdd))});
          toOdd = std::min(toOdd, shut + (std::uint64_t{restAsRuns + 3} << 32 | 1 << 8 |
                                          step(kRunsThenOpen, 0)));
        }
      }
      starts_[pieces] = start;
      steps_[pieces] = static_cast<std::uint32_t>(toClosed & 0xFF) |
                       static_cast<std::uint32_t>(toEven & 0xFF) << 8 |
                       static_cast<std::uint32_t>(toOdd & 0xFF) << 16;
      ++pieces;
      best[kClosed] = toClosed;
      best[kEven] = toEven;
      best[kOdd] = toOdd;
      start = x;
      pairsBefore = pairsTo;
      startEqual = (covered >> bit & 1) != 0;
    }
    pairsInWords += std::popcount(pairBits);
  }
  starts_[pieces] = width;
  pieces_ = pieces;

  // The cheapest end, then the steps back to the start.
  std::uint32_t state = kClosed;
  std::uint32_t least = bytesOf(best[kClosed]);
  for (const std::uint32_t open : {kEven, kOdd}) {
    const std::uint32_t bytes = closed(bytesOf(best[open]), openOf(best[open]));
    if (bytesOf(best[open]) < kNever / 2 && bytes < least) {
      least = bytes;
      state = open;
    }
  }
  return state;
}

std::uint8_t* Rle8KeyRow::write(std::uint8_t* out) const {
  // The switches alternate: the first begins an absolute stretch, the next ends it.
  Writer put{padded_.data(), runStarts_.data(), out};
  int from = 0;
  for (std::size_t k = 0; k < switches_; ++k) {
    const int to = switchAt_[k];
    if (k % 2 == 0) {
      put.runs(from, to);
    } else {
      put.stretch(from, to);
    }
    from = to;
  }
  if (switches_ % 2 == 0) {
    put.runs(from, width_);
  } else {
    put.stretch(from, width_);
  }
  return put.out;
}

void Rle8KeyRow::followPath(std::uint32_t state) {
  // Where each step begins or ends an absolute stretch, by step: at the piece's first pixel,
  // after it, or at its last; a step from an open stretch to runs ends it at the piece.
  struct Switches {
    std::uint8_t ends, endsAfterFirst, begins, beginsAtLast;
  };
  static constexpr auto kSwitches = [] {
    std::array<Switches, 20> table{};
    for (std::uint32_t from = 0; from < 3; ++from) {
      const bool open = from != kClosed;
      table[step(kRuns, from)] = {open, 0, 0, 0};
      table[step(kOpen, from)] = {0, 0, 1, 0};
      table[step(kRunsThenOpen, from)] = {open, 0, 1, 1};
      table[step(kExtend, from)] = {0, 0, 0, 0};
      table[step(kAbsorbCloseRuns, from)] = {1, 1, 0, 0};
    }
    return table;
  }();
  // Filled from the end: a piece switches at most twice, the row's end once more.
  switchAt_.resize(2 * pieces_ + 1);
  std::size_t at = switchAt_.size();
  switchAt_[at - 1] = width_;
  at -= state != kClosed;
  for (std::size_t i = pieces_; i-- > 0;) {
    const std::uint32_t taken = steps_[i] >> (8 * state) & 0xFF;
    state = taken & 3;
    const Switches& s = kSwitches[taken];
    const int first = starts_[i];
    switchAt_[at - 1] = s.beginsAtLast ? starts_[i + 1] - 1 : first;
    at -= s.begins;
    switchAt_[at - 1] = first + s.endsAfterFirst;
    at -= s.ends;
  }
  // Moved to the front, in order.
  switches_ = switchAt_.size() - at;
  std::memmove(switchAt_.data(), switchAt_.data() + at, switches_ * sizeof(int));
}

void Rle8KeyRow::code(const std::uint8_t* row, int width, std::vector<std::uint8_t>& out) {
  if (width <= 0) return;
  width_ = width;
  findEqualNeighbours(row, width);
  followPath(choose(width));
  // No row codes to more than two bytes a pixel: runs of 1 take two, an absolute stretch of n
  // pixels (3 or more) n + 3 with its escape and pad, and 3 more for each cut after 252.
  const std::size_t written = out.size();
  out.resize(written + 2 * static_cast<std::size_t>(width) + 32);
  out.resize(static_cast<std::size_t>(write(out.data() + written) - out.data()));
}

}  // namespace quintorel
