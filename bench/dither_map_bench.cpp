// The mapping alone, dithered and nearest colour, on one thread over frames decoded beforehand:
// what a dithered creation adds without the reading, decoding and writing that both share, in
// nanoseconds a pixel (CPU time, the fastest of five rounds, the maps built in the first).
// Usage: dither_map_bench DIR.
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "bench/picture_names.h"
#include "platform/bitmap.h"
#include "platform/blue_noise_dither.h"
#include "platform/colour_map.h"
#include "video/clip_palette.h"

namespace {

using namespace quintorel;

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dither_map_bench DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const std::vector<std::string> names = bench::pictureNames(dir);
  std::vector<DeviceBitmap> frames(names.size());
  ClipPalette colours;
  for (std::size_t i = 0; i < names.size(); ++i) {
    Bitmap::loadFromFile(dir, names[i], Loading::OnUse).decodeInto(frames[i]);
    colours.addFrame(frames[i]);
  }
  const Palette palette = colours.palette();
  double pixels = 0;
  for (const DeviceBitmap& f : frames) pixels += static_cast<double>(f.pixels.size());

  ColourMap map(palette), ditherMap(palette);
  BlueNoiseDither dither(palette);
  std::vector<std::uint8_t> out;
  double nearest = std::numeric_limits<double>::max(), dithered = nearest;
  for (int round = 0; round < 5; ++round) {
    for (const bool withDither : {false, true}) {
      const double start = cpuSeconds();
      for (const DeviceBitmap& f : frames) {
        const auto width = static_cast<std::size_t>(f.width);
        out.resize(width);
        for (std::int64_t y = 0; y < f.height; ++y) {
          const std::uint32_t* row = f.pixels.data() + static_cast<std::size_t>(y) * width;
          if (withDither) {
            dither.mapRow(ditherMap, row, out.data(), width, y);
          } else {
            map.mapRow(row, out.data(), width);
          }
        }
      }
      double& best = withDither ? dithered : nearest;
      best = std::min(best, (cpuSeconds() - start) / pixels * 1e9);
    }
  }
  std::printf("%zu frames, %d entries: nearest colour %.2f ns a pixel, dithered %.2f (%.2f x)\n",
              frames.size(), palette.count, nearest, dithered, dithered / nearest);
  return 0;
}
