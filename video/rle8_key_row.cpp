// Rle8KeyRow: the dynamic program over a row's pieces, and the coding it chose.
#include "video/rle8_key_row.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "video/rle8_avx512.h"
#include "video/rle8_steps.h"

namespace quintorel {

using namespace rle8;

namespace {

// Bytes of `count` equal indices as runs of at most 255.
constexpr std::uint32_t runBytes(std::uint32_t count) { return 2 * ((count + 254) / 255); }

// The escapes beyond the first that an absolute stretch of `length` needs when it is cut into
// pieces of 254 (252 before a last piece of 1 or 2), two bytes each.
constexpr std::uint32_t cutBytes(std::uint32_t length) {
  return 2 * ((std::max(length, 2u) - 2) / 254);
}

// Where the open stretch of a state after a piece begins: at the piece, where the even or the
// odd one began, at the piece's last pixel, or nowhere (no such state).
enum Source : std::uint8_t {
  kAtPiece = 0,
  kWhereEven = 1,
  kWhereOdd = 2,
  kAtLast = 3,
  kNowhere = 4
};

// The dynamic program keeps, between pieces, only how many bytes the open states cost above
// the closed one, the least of the three; past a few bytes an open state can do nothing that
// ending it and beginning a new stretch cannot do as cheaply, and is dropped. An even stretch
// ends for nothing and a new one costs its escape: 2 bytes above is dropped. An odd one ends
// with a pad byte, or as a run of 1 when it holds one pixel, and its parity, against a new
// stretch's, costs a pad at most: 3 above is dropped. That leaves 3 forms of the even state
// (0, 1 above, none) and 7 of the odd (1 below to 2 above, 1 or 2 above holding one pixel,
// none): 21 states, and the steps over a piece of little length from each are a table.
constexpr int kFar = 1 << 30;  // no such state; far above any row's bytes or pixels
constexpr int kDropEven = 2;
constexpr int kDropOdd = 3;
constexpr int kOddForms = 7;
constexpr int kStates = 3 * kOddForms;

struct Normal {
  int even;     // bytes above the closed state, or kFar
  int odd;      // the same
  bool single;  // the odd stretch holds one pixel
};

constexpr Normal normalOf(int state) {
  const int even = state / kOddForms, odd = state % kOddForms;
  return {even == 2 ? kFar : even,
          odd == 6  ? kFar
          : odd < 4 ? odd - 1
                    : odd - 3,
          odd == 4 || odd == 5};
}

constexpr int stateOf(int even, int odd, bool single) {
  const int evenForm = even >= kDropEven ? 2 : even;
  const int oddForm = odd >= kDropOdd ? 6 : single ? odd + 3 : odd + 1;
  return evenForm * kOddForms + oddForm;
}

// The pieces the table takes: equal ones (as runs, 2 bytes less their length, from -1 for 3
// pixels to -4 for 6 or more) and noisy ones (as runs, their length more, 0 for pairs alone to
// 4 or more), of even or odd length, and a noisy piece of one pixel (which opens an odd
// stretch holding one pixel).
constexpr int kLeast = -4, kMost = 4;
constexpr int pieceClass(int runsOverLength, std::uint32_t length) {
  return (std::clamp(runsOverLength, kLeast, kMost) - kLeast) * 4 +
         static_cast<int>(length % 2) * 2 + (length == 1);
}
constexpr int kClasses = (kMost - kLeast + 1) * 4;

// The class of a piece of at most 255 pixels by its runs' bytes over its length, from -253 to
// 255 (whose parity is its length's), but for a piece of one pixel, one more.
constexpr auto kClassOf = [] {
  std::array<std::uint8_t, 511> table{};
  for (int over = -255; over <= 255; ++over) {
    table[static_cast<std::size_t>(over + 255)] =
        static_cast<std::uint8_t>(pieceClass(over, static_cast<std::uint32_t>(over & 1) + 2));
  }
  return table;
}();

// One step of the dynamic program: the state after a piece, the steps that reached each of
// its three states (bytes 0 to 2), and where their open stretches begin.
struct Move {
  std::uint32_t steps;
  std::uint16_t next;  // times the classes of pieces (see kMoves): its row of the table
  std::uint8_t evenFrom;
  std::uint8_t oddFrom;
};

// The step over a piece of `length` pixels that `asRuns` bytes code as runs, from `state`
// whose open stretches hold `evenLength` and `oddLength` pixels.
constexpr Move stepOver(int state, std::uint32_t evenLength, std::uint32_t oddLength,
                        std::uint32_t length, std::uint32_t asRuns, bool equal) {
  struct Offer {
    std::int64_t bytes;    // above the closed state before the piece
    std::uint32_t pixels;  // of the open stretch after the piece
    std::uint32_t how;
    std::uint8_t from;
  };
  // Of equal offers the one of the shorter stretch, which will need fewer cuts.
  auto least = [](const Offer& a, const Offer& b) {
    if (a.bytes != b.bytes) return a.bytes < b.bytes ? a : b;
    return a.pixels != b.pixels ? (a.pixels < b.pixels ? a : b) : (a.how <= b.how ? a : b);
  };
  // An open stretch ended: its pad byte; one of 1 or 2 pixels cannot be absolute and is runs
  // of 1.
  auto ended = [](const Offer& open) {
    if (open.from == kNowhere) return std::int64_t{kFar} * 4;
    return open.bytes + (open.pixels >= 3 ? open.pixels % 2 : std::int64_t{open.pixels} - 2);
  };
  const Normal before = normalOf(state);
  const Offer none{std::int64_t{kFar} * 4, 0, 0, kNowhere};
  const std::int64_t n = length;
  const Offer grownEven =
      before.even == kFar
          ? none
          : Offer{before.even + n + cutBytes(evenLength + length) - cutBytes(evenLength),
                  evenLength + length, step(kExtend, kEven), kWhereEven};
  const Offer grownOdd =
      before.odd == kFar
          ? none
          : Offer{before.odd + n + cutBytes(oddLength + length) - cutBytes(oddLength),
                  oddLength + length, step(kExtend, kOdd), kWhereOdd};
  const Offer fresh{2 + n + cutBytes(length), length, step(kOpen, kClosed), kAtPiece};
  // A new stretch and the even one grown by the piece have the piece's parity, the odd one
  // grown the other.
  const bool oddLengthPiece = length % 2 != 0;
  Offer even = oddLengthPiece ? grownOdd : least(fresh, grownEven);
  Offer odd = oddLengthPiece ? least(fresh, grownEven) : grownOdd;
  Offer closed{asRuns, 0, step(kRuns, kClosed), kNowhere};
  // Splitting a noisy piece seldom pays: the open stretch takes it for a byte a pixel.
  if (equal) {
    const std::uint32_t rest = runBytes(length - 1);
    odd = least(odd, Offer{rest + 3, 1, step(kRunsThenOpen, kClosed), kAtLast});
    if (before.even != kFar) {
      const Offer absorbed{before.even + 1 + cutBytes(evenLength + 1) - cutBytes(evenLength),
                           evenLength + 1, 0, kWhereEven};
      closed = least(closed, {ended(absorbed) + rest, 0, step(kAbsorbCloseRuns, kEven), kNowhere});
    }
    if (before.odd != kFar) {
      const Offer absorbed{before.odd + 1 + cutBytes(oddLength + 1) - cutBytes(oddLength),
                           oddLength + 1, 0, kWhereOdd};
      closed = least(closed, {ended(absorbed) + rest, 0, step(kAbsorbCloseRuns, kOdd), kNowhere});
    }
  }
  // The closed state after the piece: the cheapest of the three, the open ones ended.
  std::int64_t base = closed.bytes;
  std::uint32_t closedHow = closed.how;
  if (ended(even) < base) base = ended(even), closedHow = even.how;
  if (ended(odd) < base) base = ended(odd), closedHow = odd.how;
  const int evenAbove = even.from == kNowhere ? kFar : static_cast<int>(even.bytes - base);
  const int oddAbove = odd.from == kNowhere ? kFar : static_cast<int>(odd.bytes - base);
  const int next = stateOf(evenAbove, oddAbove, odd.pixels == 1);
  const Normal after = normalOf(next);
  return {closedHow | even.how << 8 | odd.how << 16, static_cast<std::uint16_t>(next * kClasses),
          after.even == kFar ? std::uint8_t{kNowhere} : even.from,
          after.odd == kFar ? std::uint8_t{kNowhere} : odd.from};
}

// No cut, no run longer than 255: open stretches need only their parity and whether they hold
// one pixel, and a piece only its class, made here from a piece of each class.
constexpr auto kMoves = [] {
  std::array<Move, kStates * kClasses> table{};
  for (int state = 0; state < kStates; ++state) {
    for (int pieces = 0; pieces < kClasses; ++pieces) {
      const int over = pieces / 4 + kLeast;
      const auto parity = static_cast<std::uint32_t>(pieces / 2 % 2);
      std::uint32_t length = 0, asRuns = 0;
      if (over < 0) {
        length = over > kLeast ? static_cast<std::uint32_t>(2 - over) : 6 + parity;
        asRuns = 2;
      } else if (pieces % 2 != 0) {
        length = 1;
        asRuns = 2;
      } else if (over < kMost) {
        length = over == 0 ? 2 : over == 1 ? 3 : static_cast<std::uint32_t>(over);
        asRuns = length + static_cast<std::uint32_t>(over);
      } else {
        length = 4 + parity;
        asRuns = 2 * length;
      }
      table[static_cast<std::size_t>(state * kClasses + pieces)] =
          stepOver(state, 2, normalOf(state).single ? 1 : 3, length, asRuns, over < 0);
    }
  }
  return table;
}();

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
    if (to - from < 64) {
      shortRuns(from, to);
      return;
    }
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

  // The same for fewer than 64 pixels, most of a photograph's stretches between absolute
  // ones: two runs a turn, each written whether it is one or not and kept only if it is, so
  // that the turns, not the runs, are counted by a branch.
  void shortRuns(int from, int to) {
    const auto word = static_cast<std::size_t>(from) / 64;
    const int shift = from % 64;
    std::uint64_t bits = runStarts[word] >> shift;
    if (shift != 0) bits |= runStarts[word + 1] << (64 - shift);
    // Bit k: a run begins at pixel from + k, its first one apart; bit to - from ends the last.
    const int length = to - from;
    bits = (bits & ((std::uint64_t{1} << length) - 2)) | std::uint64_t{1} << length;
    int previous = from;
    do {
      for (int k = 0; k < 2; ++k) {
        const int x = from + std::countr_zero(bits);
        const bool one = bits != 0;
        out[0] = static_cast<std::uint8_t>(x - previous);
        out[1] = row[previous];
        out += 2 * static_cast<int>(one);
        previous = one ? x : previous;
        bits &= bits - 1;
      }
    } while (bits != 0);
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
  // A word more, of no starts, for reading 64 bits from any pixel of the row.
  runStarts_.resize(words + 1);
  std::uint64_t before = 0;
  for (std::size_t w = 0; w < words; ++w) {
    runStarts_[w] = ~(equal_[w] << 1 | before >> 63);
    before = equal_[w];
  }
  runStarts_[words] = 0;
}

// Counting the pairs in each noisy piece takes one instruction on the processors that have it.
// The choice is made by a resolver that runs while the program is being loaded, before
// ThreadSanitizer's runtime is up: under it, that resolver would crash the program at start.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__POPCNT__) && \
    !defined(__SANITIZE_THREAD__)
#define QUINTOREL_POPCNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define QUINTOREL_POPCNT_CLONES
#endif

QUINTOREL_POPCNT_CLONES void Rle8KeyRow::findPieces(int width) {
  // A piece begins where a stretch of kShortestPiece equal indices begins or ends, or where
  // one such stretch meets another of another index; found from equal_ a word at a time,
  // before the dynamic program's steps: its loop then goes from piece to piece with no turn for
  // each word, whose end would be guessed wrong at nearly every word.
  static_assert(kShortestPiece == 3);
  const std::size_t words = equal_.size();
  const auto lastWord = static_cast<std::size_t>(width) / 64;  // holds the row's end
  pieceEnds_.resize(lastWord + 2);
  pairsBeforeWord_.resize(lastWord + 2);
  std::uint64_t longBefore = 0, coveredBefore = 0, equalBefore = 0;
  int pairsInWords = 0;
  std::size_t count = 0;
  for (std::size_t w = 0; w <= lastWord; ++w) {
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
    if (w == 0) bits &= ~std::uint64_t{1};
    if (w == lastWord) {
      const int end = width % 64;
      bits = (bits & ((std::uint64_t{1} << end) - 1)) | std::uint64_t{1} << end;
    }
    pieceEnds_[w] = bits;
    pairsBeforeWord_[w] = pairsInWords;
    pairsInWords += std::popcount(pairBits);
    count += static_cast<std::size_t>(std::popcount(bits));
  }
  pieceEnds_[lastWord + 1] = 0;
  pieces_ = count;
}

QUINTOREL_POPCNT_CLONES bool Rle8KeyRow::choose(int width, bool cuts) {
  return cuts ? chooseWith<true>(width) : chooseWith<false>(width);
}

#undef QUINTOREL_POPCNT_CLONES

template <bool kCuts>
bool Rle8KeyRow::chooseWith(int width) {
  // A row has at most one piece a pixel.
  starts_.resize(static_cast<std::size_t>(width) + 1);
  steps_.resize(static_cast<std::size_t>(width));
  std::int32_t* const starts = starts_.data();
  std::uint32_t* const steps = steps_.data();
  // The state's row of kMoves.
  int state = stateOf(kFar, kFar, false) * kClasses;
  // Where the open stretches begin, by Source: the piece, the even state's, the odd state's,
  // the piece's last pixel, none (kFar); and the first of the even and the odd one.
  int where[] = {0, kFar, kFar, 0, kFar};
  int oldest = kFar;

  int start = 0;
  int pairsBefore = 0;  // equal neighbours before the piece's start
  std::size_t w = 0;
  std::uint64_t bits = pieceEnds_[0];
  for (std::size_t piece = 0; piece < pieces_; ++piece) {
    // Words with no end of a piece in them, in a row of long runs, are passed over here.
    while (bits == 0) bits = pieceEnds_[++w];
    const int bit = std::countr_zero(bits);
    const int x = static_cast<int>(w * 64) + bit;
    const int pairsTo =
        pairsBeforeWord_[w] + std::popcount(equal_[w] & ((std::uint64_t{1} << bit) - 1));
    // The next word's ends taken in without a branch once this word's are.
    bits &= bits - 1;
    const std::uint64_t refill = pieceEnds_[w + 1];
    const bool taken = bits == 0;
    bits = taken ? refill : bits;
    w += taken;
    const int length = x - start;
    // As many runs as pixels less equal neighbours: one for an equal piece, whose last pixel
    // differs from the next piece's first, as a noisy piece's does.
    const int runs = length - (pairsTo - pairsBefore);
    Move move;
    if (!kCuts && length > 255) return false;
    if (!kCuts || x - std::min(start, oldest) <= 255) {
      // No open stretch, grown by the piece, needs a cut, and an equal piece is one run.
      move = kMoves[static_cast<std::size_t>(state + kClassOf[2 * runs - length + 255] +
                                             (length == 1))];
    } else {
      // Of one run and no fewer than 3 pixels: an equal piece (a noisy one is a single index or
      // a pair at most).
      const bool equal = runs == 1 && length >= 3;
      const auto n = static_cast<std::uint32_t>(length);
      move = stepOver(
          state / kClasses,
          where[kWhereEven] == kFar ? 0 : static_cast<std::uint32_t>(start - where[kWhereEven]),
          where[kWhereOdd] == kFar ? 0 : static_cast<std::uint32_t>(start - where[kWhereOdd]), n,
          equal ? runBytes(n) : 2 * static_cast<std::uint32_t>(runs), equal);
    }
    if constexpr (kCuts) {
      where[kAtPiece] = start;
      where[kAtLast] = x - 1;
      const int evenStart = where[move.evenFrom];
      const int oddStart = where[move.oddFrom];
      where[kWhereEven] = evenStart;
      where[kWhereOdd] = oddStart;
      oldest = std::min(evenStart, oddStart);
    }
    state = move.next;
    starts[piece] = start;
    steps[piece] = move.steps;
    start = x;
    pairsBefore = pairsTo;
  }
  starts[pieces_] = width;
  return true;
}

std::uint8_t* Rle8KeyRow::write(std::uint8_t* out, bool cuts) const {
  if (!cuts && avx512()) {
    return writeRow(padded_.data(), runStarts_.data(), switchAt_.data() + firstSwitch_,
                    switchEnd_ - firstSwitch_, width_, out);
  }
  // The switches alternate: the first begins an absolute stretch, the next ends it.
  Writer put{padded_.data(), runStarts_.data(), out};
  int from = 0;
  for (std::size_t k = firstSwitch_; k <= switchEnd_; ++k) {
    const int to = k < switchEnd_ ? switchAt_[k] : width_;
    if ((k - firstSwitch_) % 2 == 0) {
      put.runs(from, to);
    } else {
      if (!cuts && to - from > 255) return nullptr;
      put.stretch(from, to);
    }
    from = to;
  }
  return put.out;
}

void Rle8KeyRow::followPath() {
  if (avx512()) {
    switchAt_.resize(2 * pieces_ + 16);
    takens_.resize(pieces_);
    firstSwitch_ = 0;
    switchEnd_ = switchesCompressed(steps_.data(), starts_.data(), pieces_, takens_.data(),
                                    switchAt_.data());
    return;
  }
  // Filled from the end: a piece switches at most twice, and each writes three places below
  // the switches taken so far whether it switches there or not.
  switchAt_.resize(2 * pieces_ + 3);
  std::size_t at = switchAt_.size();
  std::uint32_t state = kClosed;
  bool takenOn = false;  // by the piece after, going back
  for (std::size_t i = pieces_; i-- > 0;) {
    const std::uint32_t taken = steps_[i] >> (8 * state) & 0xFF;
    const Switches& s = kSwitches[taken];
    const int first = starts_[i];
    const int end = starts_[i + 1];
    switchAt_[at - 1] = end;
    at -= s.leavesOpen & !takenOn;
    switchAt_[at - 1] = first + ((end - 1 - first) & -static_cast<int>(s.beginsAtLast));
    at -= s.begins;
    switchAt_[at - 1] = first + 1;
    at -= s.endsAfterFirst;
    state = taken & 3;
    takenOn = state != kClosed;
  }
  firstSwitch_ = at;
  switchEnd_ = switchAt_.size();
}

Rle8KeyRow::Rle8KeyRow(Code code) : avx512_(code == Code::Fastest && hasAvx512Paths()) {}

std::uint8_t* Rle8KeyRow::code(const std::uint8_t* row, int width, std::uint8_t* out) {
  if (width <= 0) return out;
  width_ = width;
  findEqualNeighbours(row, width);
  findPieces(width);
  // Most rows need no run or absolute stretch of more than 255 pixels, and are coded by the
  // dynamic program that leaves out the bytes of cutting them: it need not know where the
  // open stretches begin. Its coding is the smallest when no stretch it chose needs a cut;
  // otherwise the row is coded again by the one that counts them.
  if (choose(width, false)) {
    followPath();
    if (std::uint8_t* end = write(out, false)) return end;
  }
  choose(width, true);
  followPath();
  return write(out, true);
}

}  // namespace quintorel
