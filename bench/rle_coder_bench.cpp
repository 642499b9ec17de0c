// rle_coder_bench RAW: the BI_RLE8 coder alone on every frame of a raw clip of ours, as key
// frames, by its fastest code (AVX-512 where the processor has it) and by its plain code, the
// two taking turns 15 times. Prints the microseconds a frame (median and least) and the bytes
// of each; exits 1 when the two differ in their bytes.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "bench/raw_clip.h"
#include "video/rle8_coder.h"

namespace {

using quintorel::Rle8Coder;
using quintorel::Rle8KeyRow;

struct Timing {
  std::vector<double> microseconds;  // a frame, one a turn
  std::uint64_t bytes = 0;
};

void codeAll(const bench::Clip& clip, Rle8Coder& coder, std::vector<std::uint8_t>& room,
             Timing& timing) {
  const quintorel::Rle8Shape shape{clip.width, clip.height,
                                   (static_cast<std::size_t>(clip.width) + 3) / 4 * 4};
  std::uint64_t bytes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const bench::Bytes& frame : clip.samples) bytes += coder.keyFrame(frame, shape, room).size();
  const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
  timing.microseconds.push_back(took.count() / static_cast<double>(clip.samples.size()));
  timing.bytes = bytes;
}

void print(const char* name, Timing& timing) {
  std::sort(timing.microseconds.begin(), timing.microseconds.end());
  std::printf("%s: %.1f us a frame (least %.1f), %llu bytes\n", name,
              timing.microseconds[timing.microseconds.size() / 2], timing.microseconds.front(),
              static_cast<unsigned long long>(timing.bytes));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: rle_coder_bench RAW.avi\n");
    return 2;
  }
  const bench::Clip clip = bench::readClip(argv[1]);
  if (clip.samples.empty()) {
    std::fprintf(stderr, "rle_coder_bench: no frames\n");
    return 2;
  }
  Rle8Coder fastest(Rle8KeyRow::Code::Fastest), plain(Rle8KeyRow::Code::Plain);
  std::vector<std::uint8_t> fastestRoom, plainRoom;
  Timing fastestTiming, plainTiming;
  for (int turn = 0; turn < 15; ++turn) {
    codeAll(clip, fastest, fastestRoom, fastestTiming);
    codeAll(clip, plain, plainRoom, plainTiming);
  }
  std::printf("%zu frames of %d x %d\n", clip.samples.size(), clip.width, clip.height);
  print("fastest", fastestTiming);
  print("plain", plainTiming);
  return fastestTiming.bytes == plainTiming.bytes ? 0 : 1;
}
