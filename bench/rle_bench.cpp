// rle_bench RAW RLE: how close an RLE8 clip's key frames come to the smallest BI_RLE8 coding
// of the raw clip's frames. The smallest coding of each row is found here by an exhaustive
// dynamic program (every run and stretch length at every position), apart from the coder's
// own. Both clips are ours, each in one RIFF part. Prints the bytes of the raw frames, of the
// RLE8 frames, of the smallest codings, and how far the RLE8 frames are above them, in all and
// at the worst frame; exits 1 above 0.5 %.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "bench/raw_clip.h"

namespace {

using bench::Clip;
using bench::readClip;

// The fewest bytes of a row: runs (2 bytes for 1 to 255 equal indices), absolute stretches
// (0, n, the n indices, a pad byte when n is odd, for n from 3 to 255), every split tried.
std::size_t smallestRow(const std::uint8_t* row, int width, std::vector<std::size_t>& best,
                        std::vector<int>& equalBefore) {
  best.assign(static_cast<std::size_t>(width) + 1, std::numeric_limits<std::size_t>::max() / 2);
  equalBefore.assign(static_cast<std::size_t>(width) + 1, 0);
  best[0] = 0;
  for (int end = 1; end <= width; ++end) {
    equalBefore[end] = end > 1 && row[end - 1] == row[end - 2] ? equalBefore[end - 1] + 1 : 1;
    std::size_t b = std::numeric_limits<std::size_t>::max() / 2;
    for (int run = 1; run <= std::min(equalBefore[end], 255); ++run) {
      b = std::min(b, best[end - run] + 2);
    }
    for (int length = 3; length <= std::min(end, 255); ++length) {
      b = std::min(b, best[end - length] + 2 + length + (length & 1));
    }
    best[end] = b;
  }
  return best[width];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: rle_bench RAW.avi RLE.avi\n");
    return 2;
  }
  const Clip raw = readClip(argv[1]);
  const Clip rle = readClip(argv[2]);
  if (raw.samples.size() != rle.samples.size() || raw.samples.empty()) {
    std::fprintf(stderr, "rle_bench: the clips differ in frames\n");
    return 2;
  }
  const std::size_t stride = (static_cast<std::size_t>(raw.width) + 3) / 4 * 4;
  std::uint64_t rawBytes = 0, rleBytes = 0, smallestBytes = 0;
  double worst = 0;
  std::size_t worstFrame = 0;
  std::vector<std::size_t> best;
  std::vector<int> equal;
  for (std::size_t i = 0; i < raw.samples.size(); ++i) {
    std::size_t smallest = 0;
    for (int y = 0; y < raw.height; ++y) {
      // Each row and its end of line; the last row's is the end of picture.
      smallest += smallestRow(raw.samples[i].data() + static_cast<std::size_t>(y) * stride,
                              raw.width, best, equal) +
                  2;
    }
    rawBytes += raw.samples[i].size();
    rleBytes += rle.samples[i].size();
    smallestBytes += smallest;
    const double above = 100.0 * (static_cast<double>(rle.samples[i].size()) / smallest - 1);
    if (above > worst) worst = above, worstFrame = i;
  }
  const double above = 100.0 * (static_cast<double>(rleBytes) / smallestBytes - 1);
  std::printf(
      "frames %zu, raw %llu bytes, RLE8 %llu bytes, smallest %llu bytes, RLE8 above the "
      "smallest %.3f %% (worst frame %zu: %.3f %%)\n",
      raw.samples.size(), static_cast<unsigned long long>(rawBytes),
      static_cast<unsigned long long>(rleBytes), static_cast<unsigned long long>(smallestBytes),
      above, worstFrame, worst);
  return worst <= 0.5 ? 0 : 1;
}
