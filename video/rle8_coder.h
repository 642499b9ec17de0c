// Rle8Coder: eight-bit frames coded as BI_RLE8, whole (key frames) or as their changes.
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
// only what changed since (a delta frame); both end with the end-of-picture escape. Frames are
// coded into the caller's `room`, with no check of room at every byte, and the coding is
// returned where it lies in it: `room` is grown when too small, never shrunk, so that the room
// kept from frame to frame is not cleared again, and the coding is not copied.
class Rle8Coder {
 public:
  // See Rle8KeyRow::Code: how the path is followed and runs written, the coding the same.
  explicit Rle8Coder(Rle8KeyRow::Code code = Rle8KeyRow::Code::Fastest) : keyRow_(code) {}

  // The BI_RLE8 coding of `rows`: encoded runs and absolute stretches chosen row by row by a
  // dynamic program over the row's pieces (see Rle8KeyRow), which finds the smallest coding or
  // one a few bytes above it in long rows of noise.
  std::span<const std::uint8_t> keyFrame(std::span<const std::uint8_t> rows, const Rle8Shape& shape,
                                         std::vector<std::uint8_t>& room);
  // The same for the pixels that differ from `previous` (the frame before, same shape): in each
  // row, the stretch from the first changed pixel to the last is coded as a key frame's row is,
  // the unchanged pixels before it passed over with a delta escape, those after it by the end
  // of line; rows that did not change are passed over, up to 255 with one escape.
  std::span<const std::uint8_t> deltaFrame(std::span<const std::uint8_t> rows,
                                           std::span<const std::uint8_t> previous,
                                           const Rle8Shape& shape, std::vector<std::uint8_t>& room);

  // The most bytes a frame of `shape` can take coded: every row in absolute stretches.
  static std::uint64_t largestCoding(const Rle8Shape& shape);

 private:
  Rle8KeyRow keyRow_;
};

}  // namespace quintorel
