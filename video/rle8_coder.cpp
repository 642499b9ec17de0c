// The BI_RLE8 coder: frames as rows of runs and absolute stretches, delta frames passing over
// what did not change.
#include "video/rle8_coder.h"

#include <algorithm>

namespace quintorel {

namespace {

// The longest run, absolute stretch or delta one escape can carry.
constexpr int kLongest = 255;
void putEscape(std::vector<std::uint8_t>& out, std::uint8_t code) {
  out.push_back(0);
  out.push_back(code);
}

void putDelta(std::vector<std::uint8_t>& out, int dx, int dy) {
  putEscape(out, 2);
  out.push_back(static_cast<std::uint8_t>(dx));
  out.push_back(static_cast<std::uint8_t>(dy));
}

}  // namespace

void Rle8Coder::keyFrame(std::span<const std::uint8_t> rows, const Rle8Shape& shape,
                         std::vector<std::uint8_t>& out) {
  out.clear();
  for (int y = 0; y < shape.height; ++y) {
    keyRow_.code(rows.data() + static_cast<std::size_t>(y) * shape.stride, shape.width, out);
    putEscape(out, 0);  // end of line
  }
  finish(shape, out);
}

void Rle8Coder::deltaFrame(std::span<const std::uint8_t> rows,
                           std::span<const std::uint8_t> previous, const Rle8Shape& shape,
                           std::vector<std::uint8_t>& out) {
  out.clear();
  int rowsPassed = 0;
  const auto width = static_cast<std::ptrdiff_t>(shape.width);
  for (int y = 0; y < shape.height; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * shape.stride;
    const std::uint8_t* row = rows.data() + at;
    const std::uint8_t* before = previous.data() + at;
    const auto [firstRow, firstBefore] = std::mismatch(row, row + width, before);
    if (firstRow == row + width) {
      ++rowsPassed;
      continue;
    }
    // The row from its first changed pixel to its last; the rest is as it was. Passing over
    // fewer than 4 pixels costs more than coding them.
    int first = static_cast<int>(firstRow - row);
    int last = static_cast<int>(width) - 1;
    while (row[last] == before[last]) --last;
    if (first < 4 && rowsPassed == 0) first = 0;
    int x = 0;
    for (; rowsPassed > kLongest; rowsPassed -= kLongest) putDelta(out, 0, kLongest);
    for (; first - x > kLongest; x += kLongest) {
      putDelta(out, kLongest, rowsPassed);
      rowsPassed = 0;
    }
    if (first > x || rowsPassed > 0) putDelta(out, first - x, rowsPassed);
    rowsPassed = 0;
    keyRow_.code(row + first, last + 1 - first, out);
    putEscape(out, 0);  // end of line
  }
  finish(shape, out);
}

std::uint64_t Rle8Coder::largestCoding(const Rle8Shape& shape) {
  // A row in absolute stretches of at most 255 takes 3 bytes more a stretch (escape, count,
  // pad), then the end of line; the picture ends with one escape, and perhaps a second (see
  // finish()).
  const auto width = static_cast<std::uint64_t>(std::max(shape.width, 0));
  const std::uint64_t stretches = (width + kLongest - 1) / kLongest;
  return static_cast<std::uint64_t>(std::max(shape.height, 0)) * (width + 3 * stretches + 2) + 4;
}

void Rle8Coder::finish(const Rle8Shape& shape, std::vector<std::uint8_t>& out) const {
  // Every coded row ended with an end of line; the last one becomes the end of picture.
  if (out.empty()) {
    putEscape(out, 1);
  } else {
    out.back() = 1;
  }
  // ffmpeg takes a frame exactly the size of the raw picture to be raw, whatever the stream
  // says; a second end of picture, which every reader ignores, keeps it from doing so.
  if (out.size() == shape.stride * static_cast<std::size_t>(shape.height)) putEscape(out, 1);
}

}  // namespace quintorel
