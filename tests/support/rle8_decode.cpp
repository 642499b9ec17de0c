// The test's BI_RLE8 reader and the slow smallest coding.
#include "tests/support/rle8_decode.h"

#include <algorithm>
#include <limits>

namespace quintorel::test {

// Row y of the decoded frame goes to byte y * stride of `picture`, with y 0 first in the buffer.
// Pixels the coding never writes keep their old values, which is how a delta frame lands on the
// previous picture.
std::optional<std::string> decodeRle8(std::span<const std::uint8_t> coded, int width, int height,
                                      std::size_t stride, std::vector<std::uint8_t>& picture) {
  std::size_t at = 0;
  int x = 0;
  int y = 0;
  // Yields the next coded byte, or nothing once the input is used up.
  auto next = [&]() -> std::optional<std::uint8_t> {
    if (at >= coded.size()) return std::nullopt;
    return coded[at++];
  };
  auto put = [&](std::uint8_t index) {
    // Checks no bounds; each caller checks y < height and x + count <= width before writing.
    picture[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] = index;
    ++x;
  };
  for (;;) {
    const auto first = next();
    const auto second = next();
    // Codes come in byte pairs, so input that stops mid-pair or before an end of picture is an
    // error.
    if (!first || !second) return "no end of picture";
    // An encoded run: a count, then the index to repeat. For example, 03 07 writes three pixels of
    // index 7.
    if (*first > 0) {
      if (y >= height || x + *first > width) return "run past the row at " + std::to_string(at);
      for (int i = 0; i < *first; ++i) put(*second);
      continue;
    }
    switch (*second) {
      case 0:
        x = 0;
        ++y;
        // An end of line after the last row is allowed only when 00 01 follows it directly.
        if (y >= height && !(at + 2 <= coded.size() && coded[at] == 0 && coded[at + 1] == 1)) {
          return "end of line past the last row";
        }
        break;
      case 1:
        // One more end of picture may follow, and nothing else.
        if (at == coded.size() ||
            (at + 2 == coded.size() && coded[at] == 0 && coded[at + 1] == 1)) {
          return std::nullopt;
        }
        return "bytes after the end of picture";
      case 2: {
        const auto dx = next();
        const auto dy = next();
        if (!dx || !dy) return "cut delta";
        // Moves dx pixels along and dy rows on. Landing on x == width is refused, so a delta can
        // never stop at the end of a row.
        x += *dx;
        y += *dy;
        if (x >= width || y >= height) return "delta past the picture at " + std::to_string(at);
        break;
      }
      default: {
        // An absolute stretch of `count` literal indices, padded to an even byte count. For
        // example, count 5 uses 5 bytes and 1 pad byte.
        const int count = *second;
        if (y >= height || x + count > width)
          return "stretch past the row at " + std::to_string(at);
        if (at + static_cast<std::size_t>(count + (count & 1)) > coded.size()) return "cut stretch";
        for (int i = 0; i < count; ++i) put(coded[at++]);
        at += static_cast<std::size_t>(count & 1);
        break;
      }
    }
  }
}

// Dynamic programming: best[end] is the fewest bytes coding the first `end` pixels. Every last
// piece of up to 255 pixels is tried on top of best[start].
std::size_t smallestRowCoding(std::span<const std::uint8_t> row) {
  const std::size_t n = row.size();
  std::vector<std::size_t> best(n + 1, std::numeric_limits<std::size_t>::max());
  best[0] = 0;
  for (std::size_t end = 1; end <= n; ++end) {
    for (std::size_t length = 1; length <= std::min<std::size_t>(255, end); ++length) {
      const std::size_t start = end - length;
      const bool equal = std::all_of(row.begin() + static_cast<std::ptrdiff_t>(start),
                                     row.begin() + static_cast<std::ptrdiff_t>(end),
                                     [&](std::uint8_t v) { return v == row[start]; });
      // Any piece of equal pixels can be one run of 2 bytes.
      if (equal) best[end] = std::min(best[end], best[start] + 2);
      // Counts 1 and 2 are escape codes, so a stretch needs at least 3 pixels. It costs 2 bytes of
      // header, the pixels, and a pad byte when odd; length 3 costs 6.
      if (length >= 3) best[end] = std::min(best[end], best[start] + 2 + length + length % 2);
    }
  }
  // An empty row costs 0.
  return best[n];
}

}  // namespace quintorel::test
