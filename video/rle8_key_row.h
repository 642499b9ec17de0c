// Rle8KeyRow: one whole row coded as BI_RLE8 runs and absolute stretches, fast.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace quintorel {

// Codes rows of a key frame. The row is first cut into pieces: each stretch of three or more
// equal indices, and the noisy stretch of single indices and pairs between two. A dynamic
// program then goes over the pieces, not the pixels, keeping three states after each: no
// absolute stretch open, or one open of even or of odd length; so a photograph's row costs a
// few steps for each stretch of three equal neighbours, and a cartoon's a few for each change
// of colour. An equal stretch is coded as runs, taken whole into the open absolute stretch, or
// split so that its first pixel ends the absolute stretch at an even length or its last one
// begins a new one; a noisy one as runs or taken whole. Absolute stretches longer than 255 are
// cut into pieces of even length.
// Keeps its scratch arrays from row to row; one per thread.
class Rle8KeyRow {
 public:
  // Appends the coding of `row`'s `width` indices, without an end of line.
  void code(const std::uint8_t* row, int width, std::vector<std::uint8_t>& out);

 private:
  // Equal stretches shorter than this stay inside the noisy piece around them: a pair coded
  // as a run costs what it costs in an absolute stretch, so cutting a stretch for it gains
  // nothing (see code()).
  static constexpr int kShortestPiece = 3;
  struct Piece {
    int start;
    int length;
    int runs;    // the runs it takes as runs: 1 for an equal piece
    bool equal;  // all one index, else noisy
  };
  // The step that reached each of the three states after a piece, by state: going back along
  // the path is then a load a piece, not a branch.
  using Steps = std::array<std::uint8_t, 3>;
  // Cuts `row` into pieces_.
  void findPieces(const std::uint8_t* row, int width);

  std::vector<std::uint64_t> equal_;    // bit x: pixel x equals pixel x + 1
  std::vector<std::uint64_t> long_;     // bit x: pixels x to x + kShortestPiece - 1 are equal
  std::vector<std::uint64_t> covered_;  // bit x: pixel x lies in an equal piece
  std::vector<std::uint64_t> starts_;   // bit x: a piece begins at x
  std::vector<std::uint8_t> padded_;    // the row, and room to read 16 pixels past it
  std::vector<Piece> pieces_;
  std::vector<Steps> steps_;
  std::vector<std::uint8_t> path_;
};

}  // namespace quintorel
