// Rle8KeyRow: one whole row coded as BI_RLE8 runs and absolute stretches, fast.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quintorel {

// Codes rows of a key frame. The row is first cut into pieces: each stretch of three or more
// equal indices, and the noisy stretch of single indices and pairs between two. A dynamic
// program then goes over the pieces, not the pixels, keeping three states after each: no
// absolute stretch open (the open one ended there, if that is cheaper), or one open of even
// or of odd length; so a photograph's row costs a step for each stretch of three equal
// neighbours and for each noisy stretch, and a cartoon's a few for each change of colour. An
// equal stretch is coded as runs, taken whole into the open absolute stretch, or split so that
// its first pixel ends the absolute stretch or its last one begins a new one; a noisy one as
// runs or taken whole. Kept as bytes above the closed state, the states take 21 forms, and
// where no stretch nears 255 pixels a step is one look-up in a table made at compile time.
// Absolute stretches longer than 255 are cut into pieces of even length. A row is first
// coded as if no cut were ever needed, with no note of where open stretches begin: when the
// coding chosen needs none, as in most rows, it is the smallest; otherwise the row is chosen
// again, counting the cuts.
// Keeps its scratch arrays from row to row; one per thread.
class Rle8KeyRow {
 public:
  // Fastest goes back along the path and writes runs with the processor's byte permute and
  // compress where it has them (AVX-512 VBMI and VBMI2; see rle8_avx512.h) in rows of many
  // pieces; Plain never does. Both write the same bytes.
  enum class Code { Fastest, Plain };
  explicit Rle8KeyRow(Code code = Code::Fastest);

  // Writes the coding of `row`'s `width` indices, without an end of line, at `out`, which has
  // room for roomFor(width) bytes; returns where it ends.
  std::uint8_t* code(const std::uint8_t* row, int width, std::uint8_t* out);
  // No row codes to more than two bytes a pixel: runs of 1 take two, an absolute stretch of n
  // pixels (3 or more) n + 3 with its escape and pad, and 3 more for each cut after 252. The
  // coding is written 32 bytes at a time, with no check of room at every byte.
  static constexpr std::size_t roomFor(int width) {
    return 2 * static_cast<std::size_t>(width > 0 ? width : 0) + 32;
  }

 private:
  // Equal stretches shorter than this stay inside the noisy piece around them: a pair coded
  // as a run costs what it costs in an absolute stretch, so cutting a stretch for it gains
  // nothing (see code()).
  static constexpr int kShortestPiece = 3;
  // Marks in equal_ which pixels equal the next, and in runStarts_ which differ from the one
  // before, from a copy of the row in padded_.
  void findEqualNeighbours(const std::uint8_t* row, int width);
  // Cuts the row into pieces: where each ends (pieceEnds_), the equal neighbours before each
  // word (pairsBeforeWord_) and how many there are (pieces_).
  void findPieces(int width);
  // Takes the dynamic program's step over each piece; the cheapest coding ends in the closed
  // state, the least by its making. With `cuts`, the bytes of cutting runs and absolute
  // stretches longer than 255 pixels are counted; without, a piece that long gives up (returns
  // false).
  bool choose(int width, bool cuts);
  template <bool kCuts>
  [[gnu::always_inline]] inline bool chooseWith(int width);
  // Goes back along the steps from the closed state at the row's end, keeping where the
  // coding chosen switches between runs and absolute stretches.
  void followPath();
  // Writes the coding chosen; without `cuts`, gives up (returns null) at an absolute stretch
  // longer than 255 pixels.
  std::uint8_t* write(std::uint8_t* out, bool cuts) const;
  // Whether the AVX-512 paths are taken for the row coded last: not in a row of few pieces, a
  // flat picture's, where their turns of 16 pieces and 64 pixels hold little.
  [[nodiscard]] bool avx512() const {
    return avx512_ && 32 * pieces_ >= static_cast<std::size_t>(width_);
  }

  std::vector<std::uint64_t> equal_;      // bit x: pixel x equals pixel x + 1
  std::vector<std::uint64_t> runStarts_;  // bit x: pixel x differs from pixel x - 1
  std::vector<std::uint8_t> padded_;      // the row, and room to read 32 pixels past it
  std::vector<std::uint64_t> pieceEnds_;  // bit x: a piece ends at pixel x (another begins)
  std::vector<int> pairsBeforeWord_;      // equal neighbours before each word of equal_
  std::vector<std::int32_t> starts_;      // each piece's first pixel, then the row's width
  // By piece: the step that reached each of the three states after it, in bytes 0 to 2 (going
  // back along the path is then a shift a piece, its load taken early).
  std::vector<std::uint32_t> steps_;
  std::size_t pieces_ = 0;  // in the row coded last
  int width_ = 0;           // of the row coded last
  // From firstSwitch_ to switchEnd_, the pixels where absolute stretches begin and end, in
  // order.
  std::vector<int> switchAt_;
  std::size_t firstSwitch_ = 0;
  std::size_t switchEnd_ = 0;
  std::vector<std::uint8_t> takens_;  // by piece, the step the path takes (see followPath())
  bool avx512_ = false;               // whether the processor has what rle8_avx512.h's paths use
};

}  // namespace quintorel
