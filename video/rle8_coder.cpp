// The BI_RLE8 coder: a dynamic program over each row, from its right end to its left.
#include "video/rle8_coder.h"

#include <algorithm>

namespace quintorel {

namespace {

// The longest run, absolute stretch or delta one escape can carry.
constexpr int kLongest = 255;
// An absolute stretch of 1 or 2 would read as the escapes end of picture and delta.
constexpr int kShortestAbsolute = 3;

// The first step of a row's coding from some position: its kind in the top bits, the pixels
// it covers in the low byte.
enum StepKind : std::uint16_t {
  kRun = 0 << 8,       // count, index: 2 bytes
  kAbsolute = 1 << 8,  // 0, count, the indices, a pad byte when the count is odd
  kSkip = 2 << 8,      // 0, 2, dx, 0: pixels that did not change, passed over
  kRowDone = 3 << 8,   // every pixel from here to the end of the row is as it was
};
constexpr std::uint16_t kKindMask = 3 << 8;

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
  const auto width = static_cast<std::size_t>(shape.width);
  for (int y = 0; y < shape.height; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * shape.stride;
    if (std::equal(rows.data() + at, rows.data() + at + width, previous.data() + at)) {
      ++rowsPassed;
    } else {
      codeRow(rows.data() + at, previous.data() + at, shape.width, out, rowsPassed);
    }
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

void Rle8Coder::codeRow(const std::uint8_t* row, const std::uint8_t* previous, int width,
                        std::vector<std::uint8_t>& out, int& rowsPassed) {
  const auto size = static_cast<std::size_t>(width) + 1;
  if (cost_.size() < size) {
    cost_.resize(size);
    step_.resize(size);
    ends_[0].resize(size);
    ends_[1].resize(size);
  }
  std::uint32_t* const cost = cost_.data();
  std::uint16_t* const step = step_.data();
  // cost[x] never grows as x does: dropping a row's first pixel never makes its coding
  // longer. So the longest run or pass from x is the best of its kind, and only absolute
  // stretches need a search: a stretch from x to e costs cost[e] + e - x + 2, plus a pad byte
  // when e - x is odd, so for each parity of e the end with the least cost[e] + e wins. Each
  // parity keeps its candidates in a queue, least at the front; a candidate behind one that is
  // nearer and no dearer can never win, and is dropped.
  int* const ends[2] = {ends_[0].data(), ends_[1].data()};
  int front[2] = {0, 0};
  int back[2] = {0, 0};
  auto score = [cost](int e) { return cost[e] + static_cast<std::uint32_t>(e); };

  cost[width] = 0;
  int run = 0;        // equal indices from x on
  int unchanged = 0;  // pixels from x on that did not change, in a delta frame
  for (int x = width - 1; x >= 0; --x) {
    run = x + 1 < width && row[x] == row[x + 1] ? run + 1 : 1;
    if (previous) unchanged = row[x] == previous[x] ? unchanged + 1 : 0;
    if (x + unchanged == width && unchanged > 0) {
      cost[x] = 0;
      step[x] = kRowDone;
      continue;
    }

    const int runLength = std::min(run, kLongest);
    std::uint32_t best = cost[x + runLength] + 2;
    std::uint16_t bestStep = static_cast<std::uint16_t>(kRun | runLength);

    if (const int e = x + kShortestAbsolute; e <= width) {
      int* const queue = ends[e & 1];
      int& last = back[e & 1];
      while (last > front[e & 1] && score(queue[last - 1]) >= score(e)) --last;
      queue[last++] = e;
    }
    for (int parity = 0; parity < 2; ++parity) {
      int* const queue = ends[parity];
      while (front[parity] < back[parity] && queue[front[parity]] - x > kLongest) ++front[parity];
      if (front[parity] == back[parity]) continue;
      const int e = queue[front[parity]];
      const int length = e - x;
      const std::uint32_t stretch =
          score(e) - static_cast<std::uint32_t>(x) + 2 + static_cast<std::uint32_t>(length & 1);
      if (stretch < best) {
        best = stretch;
        bestStep = static_cast<std::uint16_t>(kAbsolute | length);
      }
    }

    if (unchanged > 0) {
      // A pass never ends at the end of the row: readers differ there, and kRowDone is
      // cheaper anyway.
      const int length = std::min(unchanged, kLongest);
      if (cost[x + length] + 4 < best) {
        best = cost[x + length] + 4;
        bestStep = static_cast<std::uint16_t>(kSkip | length);
      }
    }
    cost[x] = best;
    step[x] = bestStep;
  }

  int x = 0;
  if (rowsPassed > 0) {
    for (; rowsPassed > kLongest; rowsPassed -= kLongest) putDelta(out, 0, kLongest);
    // The rows passed and the row's own first pass in one escape.
    int dx = 0;
    if ((step[0] & kKindMask) == kSkip) {
      dx = step[0] & 0xFF;
      x = dx;
    }
    putDelta(out, dx, rowsPassed);
    rowsPassed = 0;
  }
  while (x < width) {
    const std::uint16_t kind = step[x] & kKindMask;
    const int length = step[x] & 0xFF;
    if (kind == kRowDone) break;
    if (kind == kRun) {
      out.push_back(static_cast<std::uint8_t>(length));
      out.push_back(row[x]);
    } else if (kind == kAbsolute) {
      putEscape(out, static_cast<std::uint8_t>(length));
      out.insert(out.end(), row + x, row + x + length);
      if (length & 1) out.push_back(0);
    } else {
      putDelta(out, length, 0);
    }
    x += length;
  }
  putEscape(out, 0);  // end of line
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
