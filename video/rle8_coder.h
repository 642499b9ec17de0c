// Rle8Coder: eight-bit frames coded as BI_RLE8, each row as small as the coding allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "video/rle8_key_row.h"

namespace quintorel {

// The byte sizes of a frame's rows: `width` indices in each stored row of `stride` bytes,
// `height` rows from the bottom one up, as the raw frames hold them.
struct Rle8Shape {
  int width = 0;
  int height = 0;
  std::size_t stride = 0;
};

// Keeps the scratch rows of its last frame so that the next one allocates nothing; one coder
// per thread. A coded frame is a whole picture (a key frame) or, given the frame before it,
// only what changed since (a delta frame); both end with the end-of-picture escape.
class Rle8Coder {
 public:
  // Replaces `out` with the BI_RLE8 coding of `rows`: encoded runs and absolute stretches
  // chosen row by row by a dynamic program over the row's pieces (see Rle8KeyRow), which finds
  // the smallest coding or one a few bytes above it in long rows of noise.
  void keyFrame(std::span<const std::uint8_t> rows, const Rle8Shape& shape,
                std::vector<std::uint8_t>& out);
  // The same for the pixels that differ from `previous` (the frame before, same shape): pixels
  // that did not change are passed over with delta escapes where that is smaller, whole rows
  // that did not change with one escape for up to 255 of them. Each row with a change is coded
  // by an exact dynamic program over its pixels, slower than a key frame's.
  void deltaFrame(std::span<const std::uint8_t> rows, std::span<const std::uint8_t> previous,
                  const Rle8Shape& shape, std::vector<std::uint8_t>& out);

  // The most bytes a frame of `shape` can take coded: every row in absolute stretches.
  static std::uint64_t largestCoding(const Rle8Shape& shape);

 private:
  // Codes one row that has something to code (in a delta frame, a changed pixel), then an end
  // of line; `previous` is null in a key frame. The rows passed over before it come first.
  void codeRow(const std::uint8_t* row, const std::uint8_t* previous, int width,
               std::vector<std::uint8_t>& out, int& rowsPassed);
  void finish(const Rle8Shape& shape, std::vector<std::uint8_t>& out) const;

  // Per position x of the row: the fewest bytes that code pixels x .. width - 1 (cost_), and
  // the first step of that coding (step_).
  std::vector<std::uint32_t> cost_;
  std::vector<std::uint16_t> step_;
  // The candidates for where an absolute stretch from x ends, one queue for each parity of
  // the end, kept in the order of their cost plus position.
  std::vector<int> ends_[2];
  Rle8KeyRow keyRow_;  // the faster coder of a key frame's rows
};

}  // namespace quintorel
