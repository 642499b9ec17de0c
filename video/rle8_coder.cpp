// The BI_RLE8 coder: frames as rows of runs and absolute stretches, delta frames passing over
// what did not change.
#include "video/rle8_coder.h"

#include <algorithm>

namespace quintorel {

namespace {

// The longest run, absolute stretch or delta one escape can carry.
constexpr int kLongest = 255;

std::uint8_t* putEscape(std::uint8_t* out, std::uint8_t code) {
  out[0] = 0;
  out[1] = code;
  return out + 2;
}

std::uint8_t* putDelta(std::uint8_t* out, int dx, int dy) {
  out[0] = 0;
  out[1] = 2;
  out[2] = static_cast<std::uint8_t>(dx);
  out[3] = static_cast<std::uint8_t>(dy);
  return out + 4;
}

// Room in `room` for the coding of a frame of `shape`: a row's coding, its end of line and the
// deltas that pass over its first pixels; the deltas that pass over rows; the end of picture,
// twice.
std::uint8_t* roomFor(const Rle8Shape& shape, std::vector<std::uint8_t>& room) {
  const auto width = static_cast<std::size_t>(std::max(shape.width, 0));
  const auto height = static_cast<std::size_t>(std::max(shape.height, 0));
  const std::size_t row = Rle8KeyRow::roomFor(shape.width) + 2 + 4 * (width / kLongest + 2);
  const std::size_t bytes = height * row + 4 * (height / kLongest + 2) + 4;
  if (room.size() < bytes) room.resize(bytes);
  return room.data();
}

// Ends the picture coded from `begin` to `end`.
std::span<const std::uint8_t> finish(const Rle8Shape& shape, std::uint8_t* begin,
                                     std::uint8_t* end) {
  // Every coded row ended with an end of line; the last one becomes the end of picture.
  if (end == begin) {
    end = putEscape(end, 1);
  } else {
    end[-1] = 1;
  }
  // ffmpeg takes a frame exactly the size of the raw picture to be raw, whatever the stream
  // says; a second end of picture, which every reader ignores, keeps it from doing so.
  if (static_cast<std::size_t>(end - begin) ==
      shape.stride * static_cast<std::size_t>(shape.height)) {
    end = putEscape(end, 1);
  }
  return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace

std::span<const std::uint8_t> Rle8Coder::keyFrame(std::span<const std::uint8_t> rows,
                                                  const Rle8Shape& shape,
                                                  std::vector<std::uint8_t>& room) {
  std::uint8_t* const begin = roomFor(shape, room);
  std::uint8_t* at = begin;
  for (int y = 0; y < shape.height; ++y) {
    at = keyRow_.code(rows.data() + static_cast<std::size_t>(y) * shape.stride, shape.width, at);
    at = putEscape(at, 0);  // end of line
  }
  return finish(shape, begin, at);
}

std::span<const std::uint8_t> Rle8Coder::deltaFrame(std::span<const std::uint8_t> rows,
                                                    std::span<const std::uint8_t> previous,
                                                    const Rle8Shape& shape,
                                                    std::vector<std::uint8_t>& room) {
  std::uint8_t* const begin = roomFor(shape, room);
  std::uint8_t* at = begin;
  int rowsPassed = 0;
  const auto width = static_cast<std::ptrdiff_t>(shape.width);
  for (int y = 0; y < shape.height; ++y) {
    const std::size_t offset = static_cast<std::size_t>(y) * shape.stride;
    const std::uint8_t* row = rows.data() + offset;
    const std::uint8_t* before = previous.data() + offset;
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
    for (; rowsPassed > kLongest; rowsPassed -= kLongest) at = putDelta(at, 0, kLongest);
    for (; first - x > kLongest; x += kLongest) {
      at = putDelta(at, kLongest, rowsPassed);
      rowsPassed = 0;
    }
    if (first > x || rowsPassed > 0) at = putDelta(at, first - x, rowsPassed);
    rowsPassed = 0;
    at = keyRow_.code(row + first, last + 1 - first, at);
    at = putEscape(at, 0);  // end of line
  }
  return finish(shape, begin, at);
}

std::uint64_t Rle8Coder::largestCoding(const Rle8Shape& shape) {
  // A row in absolute stretches of at most 255 takes 3 bytes more a stretch (escape, count,
  // pad), then the end of line; the picture ends with one escape, and perhaps a second (see
  // finish()).
  const auto width = static_cast<std::uint64_t>(std::max(shape.width, 0));
  const std::uint64_t stretches = (width + kLongest - 1) / kLongest;
  return static_cast<std::uint64_t>(std::max(shape.height, 0)) * (width + 3 * stretches + 2) + 4;
}

}  // namespace quintorel
