// Rle8KeyRow: the dynamic program over a row's pieces, and the coding it chose.
#include "video/rle8_key_row.h"

#include <algorithm>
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
enum Kind : std::uint8_t {
  kRuns = 0,             // the whole piece as runs (single indices as runs of 1)
  kOpen = 1,             // a new absolute stretch holds the whole piece
  kRunsThenOpen = 2,     // runs, then the piece's last pixel begins an absolute stretch
  kExtend = 3,           // the open stretch takes the whole piece
  kCloseRuns = 4,        // the open stretch ends before the piece; the piece as runs
  kAbsorbCloseRuns = 5,  // the open stretch takes the first pixel and ends; the rest as runs
  kCloseRunsOpen = 6,    // the open stretch ends; runs; the last pixel begins a new stretch
};

constexpr std::uint8_t step(Kind kind, std::uint8_t from) {
  return static_cast<std::uint8_t>(kind * 4 + from);
}

// Bytes of `count` equal indices as runs of at most 255.
std::uint32_t runBytes(int count) { return 2 * ((static_cast<std::uint32_t>(count) + 254) / 255); }

// The escapes beyond the first that an absolute stretch of `length` needs when it is cut into
// pieces of 254 (252 before a last piece of 1 or 2), two bytes each.
std::uint32_t cutBytes(int length) {
  return length <= 255 ? 0 : 2 * ((static_cast<std::uint32_t>(length) - 256) / 254 + 1);
}

// What an open stretch of `length` costing `bytes` (its escape and pixels counted) costs once
// closed: its pad byte; a stretch of 1 or 2 pixels cannot be absolute and is runs of 1.
std::uint32_t closed(std::uint32_t bytes, int length) {
  if (length >= 3) return bytes + static_cast<std::uint32_t>(length & 1);
  return bytes - 2 - static_cast<std::uint32_t>(length) + 2 * static_cast<std::uint32_t>(length);
}

// The coding is written through a cursor into room made for a row's largest coding and 16
// bytes more, with no check of capacity at every byte, from the row with 32 bytes of room
// after it (padded_) so that absolute stretches are copied 16 bytes at a time.
struct Writer {
  const std::uint8_t* row;
  const std::uint64_t* equal;  // equal_
  std::uint8_t* out;

  // A noisy piece's pixels from `start`: single indices and pairs, as runs of 1 and 2.
  void noisyRuns(int start, int count) {
    const int end = start + count;
    for (int x = start; x < end;) {
      const auto pair = static_cast<int>(equal[x / 64] >> (x % 64) & 1) & (x + 1 < end);
      *out++ = static_cast<std::uint8_t>(1 + pair);
      *out++ = row[x];
      x += 1 + pair;
    }
  }

  void runs(int start, int count, bool equalPiece) {
    if (!equalPiece) {
      noisyRuns(start, count);
      return;
    }
    for (; count > 0; count -= 255) {
      *out++ = static_cast<std::uint8_t>(std::min(count, 255));
      *out++ = row[start];
    }
  }

  void stretch(int start, int length) {
    if (length < 3) {
      noisyRuns(start, length);
      return;
    }
    while (length > 0) {
      int piece = length;
      if (length > 255) piece = length - 254 < 3 ? 252 : 254;
      *out++ = 0;
      *out++ = static_cast<std::uint8_t>(piece);
      for (int k = 0; k < piece; k += 16) {
#if defined(__SSE2__)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + start + k)));
#else
        std::memcpy(out + k, row + start + k, 16);
#endif
      }
      out += piece;
      if (piece & 1) *out++ = 0;
      start += piece;
      length -= piece;
    }
  }
};

}  // namespace

void Rle8KeyRow::findPieces(const std::uint8_t* row, int width) {
  // Bit x of equal_ says whether pixel x equals pixel x + 1, found 16 pixels at a time: a
  // photograph's row has too many short stretches for a branch at every pixel.
  const auto words = static_cast<std::size_t>(width + 63) / 64 + 1;
  equal_.assign(words, 0);
  padded_.resize(static_cast<std::size_t>(width) + 32);
  std::memcpy(padded_.data(), row, static_cast<std::size_t>(width));
  // Past the row, indices that no pixel can equal in a row's last pair.
  std::memset(padded_.data() + width, 0, 32);
  if (width > 0)
    padded_[static_cast<std::size_t>(width)] = static_cast<std::uint8_t>(~row[width - 1]);
  const std::uint8_t* p = padded_.data();
  for (int x = 0; x < width; x += 16) {
    std::uint32_t bits = 0;
#if defined(__SSE2__)
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x + 1));
    bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, next)));
#else
    for (int i = 0; i < 16; ++i) bits |= static_cast<std::uint32_t>(p[x + i] == p[x + i + 1]) << i;
#endif
    equal_[static_cast<std::size_t>(x) / 64] |= std::uint64_t{bits} << (x % 64);
  }
  // Pairs past the row's last pixel never count.
  const int pairs = width - 1;
  if (pairs >= 0) {
    equal_[static_cast<std::size_t>(pairs) / 64] &= (std::uint64_t{1} << (pairs % 64)) - 1;
    for (std::size_t w = static_cast<std::size_t>(pairs) / 64 + 1; w < words; ++w) equal_[w] = 0;
  }

  // Bit x of long_: pixels x to x + kShortestPiece - 1 are equal. Bit x of covered_: pixel x
  // lies in such a stretch. Bit x of starts_: a piece begins at x, where the coverage changes
  // or one stretch meets another of another index; bit `width` ends the last piece. Going over
  // the set bits then finds the pieces with no branch on the pixels.
  long_.resize(words);
  covered_.resize(words);
  starts_.resize(words);
  std::uint64_t longBefore = 0, coveredBefore = 0, equalBefore = 0;
  for (std::size_t w = 0; w < words; ++w) {
    const std::uint64_t e = equal_[w];
    const std::uint64_t next = w + 1 < words ? equal_[w + 1] : 0;
    std::uint64_t bits = e;
    for (int k = 1; k < kShortestPiece - 1; ++k) bits &= e >> k | next << (64 - k);
    long_[w] = bits;
    std::uint64_t covered = bits;
    for (int k = 1; k < kShortestPiece; ++k) covered |= bits << k | longBefore >> (64 - k);
    covered_[w] = covered;
    const std::uint64_t shiftedCovered = covered << 1 | coveredBefore >> 63;
    const std::uint64_t shiftedEqual = e << 1 | equalBefore >> 63;
    starts_[w] = (covered ^ shiftedCovered) | (covered & ~shiftedEqual);
    longBefore = bits;
    coveredBefore = covered;
    equalBefore = e;
  }
  // Pixel 0 always begins a piece; bits past `width` begin none, and `width` ends the last.
  const auto end = static_cast<std::size_t>(width);
  starts_[0] |= 1;
  starts_[end / 64] &= (std::uint64_t{1} << (end % 64)) - 1;
  for (std::size_t w = end / 64 + 1; w < words; ++w) starts_[w] = 0;
  starts_[end / 64] |= std::uint64_t{1} << (end % 64);

  // A noisy piece takes as many runs as it has pixels less its equal neighbours.
  auto pairsIn = [&](int from, int to) {
    int count = 0;
    for (int x = from; x < to;) {
      const int stop = std::min(to, (x / 64 + 1) * 64);
      std::uint64_t bits = equal_[static_cast<std::size_t>(x) / 64] >> (x % 64);
      if (stop - x < 64) bits &= (std::uint64_t{1} << (stop - x)) - 1;
      count += std::popcount(bits);
      x = stop;
    }
    return count;
  };
  pieces_.clear();
  if (width <= 0) return;
  int start = 0;
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t bits = starts_[w];
    if (w == 0) bits &= ~std::uint64_t{1};
    while (bits != 0) {
      const int x = static_cast<int>(w * 64) + std::countr_zero(bits);
      bits &= bits - 1;
      const bool equal = (covered_[static_cast<std::size_t>(start) / 64] >> (start % 64) & 1) != 0;
      pieces_.push_back({start, x - start, equal ? 1 : x - start - pairsIn(start, x), equal});
      start = x;
    }
  }
}

void Rle8KeyRow::code(const std::uint8_t* row, int width, std::vector<std::uint8_t>& out) {
  findPieces(row, width);

  // The fewest bytes so far in each state, packed with the open stretch's length and the step
  // that reached it so that the least of several offers is one branch-free minimum. An open
  // stretch's escape and pixels are counted, its pad and cuts on closing or growing.
  auto pack = [](std::uint32_t bytes, int open, std::uint8_t how) {
    return std::uint64_t{bytes} << 32 | static_cast<std::uint64_t>(open) << 8 | how;
  };
  auto bytesOf = [](std::uint64_t packed) { return static_cast<std::uint32_t>(packed >> 32); };
  auto openOf = [](std::uint64_t packed) { return static_cast<int>((packed >> 8) & 0xFFFFFF); };
  constexpr std::uint64_t kNone = std::uint64_t{kNever} << 32;
  std::uint64_t best3[3] = {0, kNone, kNone};
  steps_.resize(pieces_.size());
  // Equal pieces are long enough to give their first pixel and keep their last apart.
  static_assert(kShortestPiece >= 2);
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    const Piece& piece = pieces_[i];
    const int n = piece.length;
    const auto un = static_cast<std::uint32_t>(n);
    const std::uint32_t c = bytesOf(best3[kClosed]);
    const std::uint32_t e = bytesOf(best3[kEven]);
    const std::uint32_t o = bytesOf(best3[kOdd]);
    const int openE = openOf(best3[kEven]);
    const int openO = openOf(best3[kOdd]);
    const std::uint32_t shutE = closed(e, openE);
    const std::uint32_t shutO = closed(o, openO);
    const std::uint32_t asRuns =
        piece.equal ? runBytes(n) : 2 * static_cast<std::uint32_t>(piece.runs);
    std::uint64_t toClosed = std::min({pack(c + asRuns, 0, step(kRuns, kClosed)),
                                       pack(shutE + asRuns, 0, step(kCloseRuns, kEven)),
                                       pack(shutO + asRuns, 0, step(kCloseRuns, kOdd))});
    // A new stretch and the even one grown by the piece have the piece's parity, the odd one
    // grown the other.
    const std::uint64_t sameParity = std::min(
        pack(c + 2 + un + cutBytes(n), n, step(kOpen, kClosed)),
        pack(e + un + cutBytes(openE + n) - cutBytes(openE), openE + n, step(kExtend, kEven)));
    const std::uint64_t otherParity =
        pack(o + un + cutBytes(openO + n) - cutBytes(openO), openO + n, step(kExtend, kOdd));
    const bool odd = (n & 1) != 0;
    std::uint64_t toEven = odd ? otherParity : sameParity;
    std::uint64_t toOdd = odd ? sameParity : otherParity;
    // Splitting a noisy piece seldom pays: the open stretch takes it for a byte a pixel.
    if (piece.equal) {
      const std::uint32_t restAsRuns = runBytes(n - 1);
      toClosed = std::min(
          {toClosed,
           pack(closed(e + 1 + cutBytes(openE + 1) - cutBytes(openE), openE + 1) + restAsRuns, 0,
                step(kAbsorbCloseRuns, kEven)),
           pack(closed(o + 1 + cutBytes(openO + 1) - cutBytes(openO), openO + 1) + restAsRuns, 0,
                step(kAbsorbCloseRuns, kOdd))});
      toOdd = std::min({toOdd, pack(c + restAsRuns + 3, 1, step(kRunsThenOpen, kClosed)),
                        pack(shutE + restAsRuns + 3, 1, step(kCloseRunsOpen, kEven)),
                        pack(shutO + restAsRuns + 3, 1, step(kCloseRunsOpen, kOdd))});
    }
    steps_[i] = {static_cast<std::uint8_t>(toClosed), static_cast<std::uint8_t>(toEven),
                 static_cast<std::uint8_t>(toOdd)};
    best3[kClosed] = toClosed;
    best3[kEven] = toEven;
    best3[kOdd] = toOdd;
  }
  std::uint32_t cost[3];
  int length[3];
  for (int k = 0; k < 3; ++k) {
    cost[k] = bytesOf(best3[k]);
    length[k] = openOf(best3[k]);
  }

  // The cheapest end, then the steps back to the start.
  std::uint8_t state = kClosed;
  std::uint32_t best = cost[kClosed];
  for (const std::uint8_t open : {kEven, kOdd}) {
    if (cost[open] < kNever / 2 && closed(cost[open], length[open]) < best) {
      best = closed(cost[open], length[open]);
      state = open;
    }
  }
  path_.resize(pieces_.size());
  for (std::size_t i = pieces_.size(); i-- > 0;) {
    path_[i] = steps_[i][state];
    state = path_[i] & 3;
  }

  // No row codes to more than two bytes a pixel: runs of 1 take two, an absolute stretch of n
  // pixels (3 or more) n + 3 with its escape and pad, and 3 more for each cut after 252.
  const std::size_t written = out.size();
  out.resize(written + 2 * static_cast<std::size_t>(width) + 16);
  // Noisy pieces hold single indices and pairs only.
  static_assert(kShortestPiece == 3);
  Writer put{padded_.data(), equal_.data(), out.data() + written};
  int openStart = 0;
  int openLength = 0;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    const Piece& piece = pieces_[i];
    const int last = piece.start + piece.length - 1;
    switch (static_cast<Kind>(path_[i] / 4)) {
      case kRuns: put.runs(piece.start, piece.length, piece.equal); break;
      case kOpen:
        openStart = piece.start;
        openLength = piece.length;
        break;
      case kRunsThenOpen:
        put.runs(piece.start, piece.length - 1, piece.equal);
        openStart = last;
        openLength = 1;
        break;
      case kExtend: openLength += piece.length; break;
      case kCloseRuns:
        put.stretch(openStart, openLength);
        put.runs(piece.start, piece.length, piece.equal);
        openLength = 0;
        break;
      case kAbsorbCloseRuns:
        put.stretch(openStart, openLength + 1);
        put.runs(piece.start + 1, piece.length - 1, piece.equal);
        openLength = 0;
        break;
      case kCloseRunsOpen:
        put.stretch(openStart, openLength);
        put.runs(piece.start, piece.length - 1, piece.equal);
        openStart = last;
        openLength = 1;
        break;
    }
  }
  if (openLength > 0) put.stretch(openStart, openLength);
  out.resize(static_cast<std::size_t>(put.out - out.data()));
}

}  // namespace quintorel
