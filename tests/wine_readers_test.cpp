// Windows' own readers, as Wine implements them, showing the clips quintorel-cli writes: every
// frame through the AVI library (AVIStreamGetFrame) and drawn by the Animation control
// (SysAnimate32), raw and RLE8, key frames only and with delta frames, compared with the raw
// clip's stored indices through its colour table. clip_check.exe (tests/wine) does the showing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/avi_reader.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/cli_run.h"
#include "tests/support/clip_pictures.h"
#include "tests/support/clip_probe.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"

namespace quintorel {
namespace {

namespace fs = std::filesystem;

using test::Pictures;

const Pictures kLists[] = {
    {"cartoon_96x64", 96, 64, 12, test::cartoon},
    {"noise_101x9", 101, 9, 4, test::noise},
};

// How a run of clip_check went.
struct WineRun {
  bool started = false;  // Wine could set up its prefix
  test::ToolResult result;
};

std::string windowsPath(const fs::path& path) {
  std::string text = "Z:" + path.string();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

// Runs clip_check.exe under Wine on a virtual display, in the build's own Wine prefix, made on
// first use. One run at a time: the prefix is shared.
WineRun runClipCheck(const fs::path& expected, const std::vector<fs::path>& clips,
                     bool transparent = false) {
  const std::string prefix = QUINTOREL_WINE_PREFIX;
  std::string check = "wine " + test::shellQuote(QUINTOREL_WINE_CLIP_CHECK) +
                      (transparent ? " --transparent " : " ") +
                      test::shellQuote(windowsPath(expected));
  for (const fs::path& clip : clips) check += " " + test::shellQuote(windowsPath(clip));
  // wineboot's status 99 marks a Wine that cannot start here, apart from what the check says.
  const std::string script =
      "[ -f \"$WINEPREFIX/system.reg\" ] || wineboot -i >/dev/null 2>&1 "
      "|| exit 99; " +
      check;
  const std::string command =
      "mkdir -p " + test::shellQuote(prefix) + " && flock " + test::shellQuote(prefix + ".lock") +
      " env WINEPREFIX=" + test::shellQuote(prefix) +
      " WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= timeout 300 xvfb-run -a -s "
      "'-screen 0 640x480x24' sh -c " +
      test::shellQuote(script);
  WineRun run;
  run.result = test::runTool(command);
  run.started = run.result.status != 99;
  return run;
}

// The raw clip's frames as the check expects them: width, height and frame count, then each
// frame's pixels as red, green, blue from the top row down.
// With `window`, the pixels on an entry of the colour `key` show `window` instead.
std::vector<std::uint8_t> expectedPixels(const fs::path& rawClip, const Pictures& list,
                                         std::uint32_t key = 0, std::uint32_t window = 0,
                                         int* shownAsWindow = nullptr) {
  const std::vector<std::uint8_t> file = test::readFile(rawClip);
  const auto samples = test::samplesInMovi(file, test::parseRiff(file));
  const std::vector<std::uint8_t> format = test::readStoredStream(rawClip).format;
  std::vector<std::uint8_t> out;
  for (const int value : {list.width, list.height, static_cast<int>(samples.size())}) {
    for (int shift = 0; shift < 32; shift += 8)
      out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  const std::size_t stride = (static_cast<std::size_t>(list.width) + 3) / 4 * 4;
  for (const test::FoundSample& sample : samples) {
    for (int y = list.height - 1; y >= 0; --y) {
      for (int x = 0; x < list.width; ++x) {
        const std::uint8_t index =
            sample.bytes[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)];
        const std::uint8_t* colour = format.data() + 40 + 4 * index;  // blue, green, red
        const std::uint32_t rgb =
            std::uint32_t{colour[2]} << 16 | std::uint32_t{colour[1]} << 8 | colour[0];
        if (shownAsWindow && rgb == key) {
          ++*shownAsWindow;
          out.insert(out.end(),
                     {static_cast<std::uint8_t>(window >> 16),
                      static_cast<std::uint8_t>(window >> 8), static_cast<std::uint8_t>(window)});
          continue;
        }
        out.insert(out.end(), {colour[2], colour[1], colour[0]});
      }
    }
  }
  return out;
}

class WineReaders : public ::testing::TestWithParam<Pictures> {};

TEST_P(WineReaders, ShowEveryFrameOfRawAndRle8ClipsAsTheRawClipHoldsIt) {
  ASSERT_TRUE(test::haveTool("wine")) << "wine (wine64) is missing";
  ASSERT_TRUE(test::haveTool("xvfb-run")) << "xvfb is missing";
  ASSERT_TRUE(fs::exists(QUINTOREL_WINE_CLIP_CHECK))
      << "clip_check.exe was not built (gcc-mingw-w64-x86-64-win32 missing at configure time)";
  const Pictures& list = GetParam();
  test::TempDir dir;
  const fs::path frames = dir.path() / "frames";
  fs::create_directories(frames);
  for (int i = 0; i < list.frames; ++i) {
    test::writeBmp24(frames / ("f" + std::to_string(100 + i) + ".bmp"), list.width, list.height,
                     [&](int x, int y) { return list.pixel(i, x, y); });
  }
  const fs::path raw = dir.path() / "raw.avi";
  const fs::path keys = dir.path() / "rle keys.avi";
  const fs::path deltas = dir.path() / "rle deltas.avi";
  ASSERT_EQ(test::runCli({"-o", raw.string(), frames.string()}).status, 0);
  ASSERT_EQ(test::runCli({"--rle", "-o", keys.string(), frames.string()}).status, 0);
  ASSERT_EQ(
      test::runCli({"--rle", "--key-interval", "3", "-o", deltas.string(), frames.string()}).status,
      0);
  const fs::path expected = dir.path() / "expected.rgb";
  test::writeFile(expected, expectedPixels(raw, list));

  const WineRun run = runClipCheck(expected, {raw, keys, deltas});
  if (!run.started) GTEST_SKIP() << "Wine cannot start here: wineboot failed";
  EXPECT_EQ(run.result.status, 0) << run.result.output;
  // One line for each clip that matched through both readers.
  EXPECT_EQ(std::count(run.result.output.begin(), run.result.output.end(), '\n'), 3)
      << run.result.output;
}

INSTANTIATE_TEST_SUITE_P(Lists, WineReaders, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return info.param.name; });

// A sprite with antialiased edges on magenta, made with --transparent: the Animation control in
// transparent mode shows the window's colour at exactly the pixels whose entry is the key's,
// raw and RLE8, and the frame's colour everywhere else.
TEST(WineTransparency, TheAnimationControlShowsTheWindowAtExactlyTheKeyPixels) {
  ASSERT_TRUE(test::haveTool("wine")) << "wine (wine64) is missing";
  ASSERT_TRUE(test::haveTool("xvfb-run")) << "xvfb is missing";
  ASSERT_TRUE(fs::exists(QUINTOREL_WINE_CLIP_CHECK))
      << "clip_check.exe was not built (gcc-mingw-w64-x86-64-win32 missing at configure time)";
  constexpr std::uint32_t kMagenta = 0xFF00FF;
  constexpr std::uint32_t kWindow = 0x123456;  // clip_check's window colour
  const Pictures sprite{"sprite_40x30", 40, 30, 4, [](int frame, int x, int y) {
                          const double dx = x - (12 + frame * 5), dy = y - 15;
                          const double d = std::sqrt(dx * dx + dy * dy);
                          if (d >= 10) return kMagenta;
                          const double a = std::min(1.0, 10 - d);
                          const auto mix = [a](int c, int k) {
                            return static_cast<std::uint32_t>(std::lround(c * a + k * (1 - a)));
                          };
                          return mix(30 + x * 5, 255) << 16 | mix(40 + y * 6, 0) << 8 |
                                 mix(90 + (x * y) % 80, 255);
                        }};
  test::TempDir dir;
  const fs::path frames = dir.path() / "frames";
  fs::create_directories(frames);
  int magentaPixels = 0;
  for (int i = 0; i < sprite.frames; ++i) {
    test::writeBmp24(frames / ("f" + std::to_string(i) + ".bmp"), sprite.width, sprite.height,
                     [&](int x, int y) {
                       const std::uint32_t rgb = sprite.pixel(i, x, y);
                       magentaPixels += rgb == kMagenta;
                       return rgb;
                     });
  }
  const fs::path raw = dir.path() / "raw.avi";
  const fs::path rle = dir.path() / "rle.avi";
  ASSERT_EQ(test::runCli({"--transparent", "-o", raw.string(), frames.string()}).status, 0);
  ASSERT_EQ(test::runCli({"--transparent", "--rle", "-o", rle.string(), frames.string()}).status,
            0);
  int shownAsWindow = 0;
  const fs::path expected = dir.path() / "expected.rgb";
  test::writeFile(expected, expectedPixels(raw, sprite, kMagenta, kWindow, &shownAsWindow));
  EXPECT_EQ(shownAsWindow, magentaPixels);

  const WineRun run = runClipCheck(expected, {raw, rle}, true);
  if (!run.started) GTEST_SKIP() << "Wine cannot start here: wineboot failed";
  EXPECT_EQ(run.result.status, 0) << run.result.output;
  EXPECT_EQ(std::count(run.result.output.begin(), run.result.output.end(), '\n'), 2)
      << run.result.output;
  std::cout << "key pixels shown as the window: " << shownAsWindow << " of "
            << sprite.width * sprite.height * sprite.frames << "\n";
}

}  // namespace
}  // namespace quintorel
