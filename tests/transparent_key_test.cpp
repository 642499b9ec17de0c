// --transparent and --system-colours: the key colour's entry holds it exactly and takes exactly
// the key pixels, with and without dithering, near colours and antialiased edges staying off
// it; Windows' 20 static colours at entries 0-9 and 246-255; the combinations that cannot hold
// refused before any clip is touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap_info_header.h"
#include "tests/support/avi_reader.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/cli_run.h"
#include "tests/support/clip_probe.h"
#include "tests/support/outside_tool.h"
#include "tests/support/png_fixture.h"
#include "tests/support/rle8_decode.h"
#include "tests/support/temp_dir.h"
#include "video/static_colours.h"

namespace quintorel {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 48;
constexpr int kHeight = 36;
constexpr int kFrames = 3;
constexpr std::uint32_t kMagenta = 0xFF00FF;

// A shaded ball on magenta, its edge blended into the background, with a few pixels one step
// off magenta: more than 256 colours, so the palette is chosen.
std::uint32_t sprite(int frame, int x, int y) {
  if (y == 2 && x < 3) return 0xFE00FF + static_cast<std::uint32_t>(x) * 0x000100;
  const double dx = x - (16 + frame * 6), dy = y - 18;
  const double d = std::sqrt(dx * dx + dy * dy);
  if (d >= 13) return kMagenta;
  const int r = 40 + x * 4, g = 60 + y * 5, b = 30 + (x * y) % 90;
  const double a = std::min(1.0, 13 - d);  // coverage at the edge
  const auto mix = [&](int c, int k) {
    return static_cast<std::uint32_t>(std::lround(c * a + k * (1 - a)));
  };
  return mix(r, 255) << 16 | mix(g, 0) << 8 | mix(b, 255);
}

struct Clip {
  std::vector<Rgb> table;
  std::vector<std::vector<std::uint8_t>> frames;  // bottom-up index rows
};

// An RLE8 clip's frames are decoded by our strict reader into the rows a raw clip holds.
Clip readClip(const fs::path& path, bool rle) {
  Clip clip;
  const test::StoredStream stream = test::readStoredStream(path);
  for (std::size_t i = 0; i < 256; ++i) {
    const std::uint8_t* e = &stream.format[BitmapInfoHeader::kSize + 4 * i];
    clip.table.push_back({e[2], e[1], e[0]});
  }
  const std::vector<std::uint8_t> file = test::readFile(path);
  const std::size_t stride = (kWidth + 3) / 4 * 4;
  std::vector<std::uint8_t> picture(stride * kHeight);
  for (const auto& sample : test::samplesInMovi(file, test::parseRiff(file))) {
    if (!rle) {
      clip.frames.push_back(sample.bytes);
      continue;
    }
    EXPECT_EQ(test::decodeRle8(sample.bytes, kWidth, kHeight, stride, picture), std::nullopt);
    clip.frames.push_back(picture);
  }
  return clip;
}

class KeyColourClip : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir_ / "in");
    for (int f = 0; f < kFrames; ++f) {
      test::writeBmp24(dir_ / "in" / ("s" + std::to_string(f) + ".bmp"), kWidth, kHeight,
                       [f](int x, int y) { return sprite(f, x, y); });
    }
  }

  Clip make(std::vector<std::string> options) {
    options.insert(options.end(), {"-o", (dir_ / "out.avi").string(), (dir_ / "in").string()});
    const test::CliRun run = test::runCli(options);
    EXPECT_EQ(run.status, 0) << run.err;
    const bool rle = std::find(options.begin(), options.end(), "--rle") != options.end();
    return readClip(dir_ / "out.avi", rle);
  }

  // The one entry holding magenta, and every pixel on it exactly where the picture is magenta.
  static void expectKeyPixelsExactly(const Clip& clip, const std::string& what) {
    int key = -1;
    for (int i = 0; i < 256; ++i) {
      if (clip.table[static_cast<std::size_t>(i)] == Rgb{0xFF, 0x00, 0xFF}) {
        EXPECT_EQ(key, -1) << what << ": magenta at entries " << key << " and " << i;
        key = i;
      }
    }
    ASSERT_NE(key, -1) << what;
    ASSERT_EQ(clip.frames.size(), std::size_t{kFrames}) << what;
    const int stride = (kWidth + 3) / 4 * 4;
    for (int f = 0; f < kFrames; ++f) {
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const int index =
              clip.frames[f][static_cast<std::size_t>((kHeight - 1 - y) * stride + x)];
          ASSERT_EQ(index == key, sprite(f, x, y) == kMagenta)
              << what << ": frame " << f << " at " << x << ", " << y;
        }
      }
    }
  }

  test::TempDir dir_;
};

TEST_F(KeyColourClip, TheKeyEntryTakesExactlyTheKeyPixelsWithAndWithoutDithering) {
  expectKeyPixelsExactly(make({"--transparent"}), "frame 0's top-left pixel");
  expectKeyPixelsExactly(make({"--transparent", "--dither"}), "dithered");
  expectKeyPixelsExactly(make({"--transparent=FF00FF", "--rle"}), "given, RLE8");
}

TEST_F(KeyColourClip, SystemColoursHoldTheirEntriesAloneOrWithAKeyColour) {
  for (const bool transparent : {false, true}) {
    std::vector<std::string> options = {"--system-colours"};
    if (transparent) options.push_back("--transparent");
    const Clip clip = make(options);
    for (std::size_t i = 0; i < staticColours().size(); ++i) {
      EXPECT_EQ(clip.table[staticEntry(i)], staticColours()[i]) << "static colour " << i;
    }
    // Magenta is static colour 253: with the key it is the key's entry.
    if (transparent) expectKeyPixelsExactly(clip, "with the system colours");
  }
}

TEST_F(KeyColourClip, CombinationsThatCannotHoldAreRefusedWithTheReason) {
  test::writeFile(dir_ / "grey.gpl",
                  std::string("GIMP Palette\n0 0 0\n128 128 128\n255 255 255\n"));
  test::writeFile(dir_ / "out.avi", std::string("old clip"));
  const std::string palette = (dir_ / "grey.gpl").string();
  const struct {
    std::vector<std::string> options;
    std::string message;
    int status;
  } cases[] = {
      {{"--palette", palette, "--transparent=FF00FF"},
       "quintorel-cli: the key colour FF00FF is not in the palette " + palette,
       1},
      {{"--palette", palette, "--transparent"},
       "The key colour FF00FF is not in the given palette",
       1},
      {{"--palette", palette, "--system-colours"},
       "quintorel-cli: --system-colours keeps Windows' 20 static colours",
       1},
      {{"--transparent=magenta"},
       "quintorel-cli: the key colour must be six hexadecimal digits RRGGBB",
       2},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-o", (dir_ / "out.avi").string(), (dir_ / "in").string()});
    const test::CliRun run = test::runCli(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(test::readFile(dir_ / "out.avi").size(), 8u);
  }
}

// Pictures with alpha: their transparent pixels (alpha below half) land on the key entry
// whatever colour they store, the half-opaque and opaque ones do not.
TEST(KeyColourAlpha, TransparentPixelsOfPicturesWithAlphaTakeTheKeyEntry) {
  test::TempDir dir;
  // 32-bit BMP: B, G, R, alpha.
  const auto alphaAt = [](int x, int) { return static_cast<std::uint8_t>(x * 40); };
  test::BmpFields bmp;
  bmp.width = 8;
  bmp.height = 2;
  bmp.bitCount = 32;
  for (int row = 0; row < 2; ++row) {
    for (int x = 0; x < 8; ++x) {
      bmp.rows.insert(bmp.rows.end(), {static_cast<std::uint8_t>(x * 30), 0x40,
                                       static_cast<std::uint8_t>(row * 90), alphaAt(x, row)});
    }
  }
  test::writeFile(dir / "a.bmp", test::makeBmp(bmp));
  // Indexed PNG whose entry 1 is fully transparent and entry 2 half.
  test::IndexedPng png;
  png.width = 8;
  png.height = 2;
  png.bitDepth = 8;
  png.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {255, 0, 255}};
  png.alphas = {255, 0, 128};
  for (int i = 0; i < 16; ++i) png.indices.push_back(static_cast<std::uint8_t>(i % 4));
  test::writeFile(dir / "b.png", test::makeIndexedPng(png));
  // The same as ImageMagick writes a picture with alpha: 32 bits under an alpha mask.
  const bool haveImageMagick = test::haveTool("convert");
  if (haveImageMagick) {
    ASSERT_EQ(
        test::runTool("convert " + test::shellQuote((dir / "b.png").string()) +
                      " -type TrueColorAlpha BMP:" + test::shellQuote((dir / "c.bmp").string()))
            .status,
        0);
  }

  const auto pngTransparent = [](int x, int y) {
    return (y * 8 + x) % 4 == 1 || (y * 8 + x) % 4 == 3;
  };
  const struct {
    std::string file;
    std::function<bool(int x, int y)> transparent;
  } cases[] = {
      {"a.bmp", [&](int x, int y) { return alphaAt(x, y) < 128; }},
      {"b.png", pngTransparent},
      {"c.bmp", pngTransparent},
  };
  for (const auto& c : cases) {
    if (c.file == "c.bmp" && !haveImageMagick) continue;
    const test::CliRun run = test::runCli(
        {"--transparent=FF00FF", "-o", (dir / "out.avi").string(), (dir / c.file).string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const Clip clip = readClip(dir / "out.avi", false);
    int key = -1;
    for (int i = 0; i < 256 && key < 0; ++i) {
      if (clip.table[static_cast<std::size_t>(i)] == Rgb{0xFF, 0x00, 0xFF}) key = i;
    }
    ASSERT_GE(key, 0) << c.file;
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(clip.frames[0][static_cast<std::size_t>((1 - y) * 8 + x)] == key,
                  c.transparent(x, y))
            << c.file << " at " << x << ", " << y;
      }
    }
  }
}

}  // namespace
}  // namespace quintorel
