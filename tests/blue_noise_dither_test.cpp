// Dithering: no far colours on a smooth ramp, identical frames identical, a clip the same on
// any number of frame threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "composition/entry_list.h"
#include "platform/bitmap.h"
#include "platform/bitmap_info_header.h"
#include "platform/blue_noise_dither.h"
#include "platform/colour_map.h"
#include "platform/conversion_context.h"
#include "platform/dib_conversion.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/clip_probe.h"
#include "tests/support/device_frame.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"
#include "video/create_video.h"
#include "video/frame_header.h"
#include "video/frames_in_order.h"

namespace quintorel {
namespace {

using test::frameOf;
using test::TempDir;

// The rows of `frame` at 8 bits under `options`, bottom-up as stored.
std::vector<std::uint8_t> convert(ConversionContext& context, const DeviceBitmap& frame,
                                  const ConversionOptions& options) {
  BitmapInfoHeader format;
  FillFrameHeader(frame, format, 256);
  std::vector<std::uint8_t> rows(format.biSizeImage);
  EXPECT_TRUE(getDIBRows(context, frame, format, 0, frame.height, rows, options));
  return rows;
}

double distance(const Rgb& c, std::uint32_t rgb) {
  return std::sqrt(squaredDistance(c, static_cast<int>(rgb >> 16 & 0xFF),
                                   static_cast<int>(rgb >> 8 & 0xFF),
                                   static_cast<int>(rgb & 0xFF)));
}

// A ramp of slightly reddish greys under a palette of greys 16 levels apart that also holds a
// dark red: the red the greys cannot give builds up under error diffusion until it comes out
// as dots of dark red. Every pixel must take one of the greys around its colour.
TEST(Dithering, GivesASmoothRampOnlyTheColoursAroundIt) {
  Palette palette;
  for (int level = 0; level <= 240; level += 16) {
    const auto v = static_cast<std::uint8_t>(level);
    palette.entries[palette.count++] = {v, v, v};
  }
  const std::uint32_t darkRed = palette.count;
  palette.entries[palette.count++] = {128, 24, 24};
  constexpr int kWidth = 256, kHeight = 32;
  const auto pixel = [](int x, int) {
    const auto g = static_cast<std::uint32_t>(60 + x / 2);
    return (g + 10) << 16 | g << 8 | g;
  };
  const DeviceBitmap frame = frameOf(kWidth, kHeight, pixel);
  ConversionContext context;
  const auto plain = convert(context, frame, {palette});
  const auto dithered = convert(context, frame, {palette, true});

  // Of the grey level of 16-pixel wide columns, on average.
  double plainError = 0, ditheredError = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::size_t at = static_cast<std::size_t>((kHeight - 1 - y) * kWidth + x);
      const std::uint32_t source = pixel(x, y);
      ASSERT_NE(dithered[at], darkRed) << "at " << x << ", " << y;
      // The nearest grey is at most 8 levels a channel away, the next ones 16 further.
      ASSERT_LT(distance(palette.entries[dithered[at]], source), 40.0) << "at " << x << ", " << y;
    }
  }
  for (int px = 0; px < kWidth; px += 16) {
    double plainSum = 0, ditheredSum = 0, sourceSum = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = px; x < px + 16; ++x) {
        const std::size_t at = static_cast<std::size_t>((kHeight - 1 - y) * kWidth + x);
        plainSum += palette.entries[plain[at]].green;
        ditheredSum += palette.entries[dithered[at]].green;
        // What greys can give of the source: its grey level.
        sourceSum +=
            ((pixel(x, y) >> 16 & 0xFF) + (pixel(x, y) >> 8 & 0xFF) + (pixel(x, y) & 0xFF)) / 3.0;
      }
    }
    plainError += std::abs(plainSum - sourceSum) / (16 * kHeight);
    ditheredError += std::abs(ditheredSum - sourceSum) / (16 * kHeight);
  }
  // The bands of the plain mapping are mixed away.
  plainError /= kWidth / 16;
  ditheredError /= kWidth / 16;
  EXPECT_GT(plainError, 2.0);
  EXPECT_LT(ditheredError, plainError / 3);
}

// A picture that moves from frame to frame: a ramp with a dark square crossing it.
DeviceBitmap movingFrame(int i) {
  return frameOf(97, 41, [i](int x, int y) {
    if (x >= 3 * i && x < 3 * i + 12 && y >= 10 && y < 22) return 0x201810u;
    const auto r = static_cast<std::uint32_t>(40 + x + y);
    return r << 16 | static_cast<std::uint32_t>(90 + x / 2) << 8 | 200u;
  });
}

Palette coarsePalette() {
  Palette palette;
  for (int r = 0; r < 256; r += 40) {
    for (int g = 0; g < 256; g += 40) {
      for (int b = 0; b < 256; b += 64) {
        palette.entries[palette.count++] = {static_cast<std::uint8_t>(r),
                                            static_cast<std::uint8_t>(g),
                                            static_cast<std::uint8_t>(b)};
      }
    }
  }
  return palette;
}

// What one frame thread keeps, as a creation's workers do.
struct Worker {
  ConversionContext context;
};

struct Converted {
  std::vector<std::uint8_t> rows;
};

TEST(Dithering, ConvertsAClipTheSameOnOneAndOnFourThreads) {
  const ConversionOptions options{coarsePalette(), true};
  constexpr int kFrames = 24;
  auto clipOn = [&](std::size_t threads) {
    std::vector<Worker> workers(threads);
    std::vector<std::uint8_t> clip;
    forFramesInOrder<Converted>(
        kFrames, std::span<Worker>(workers),
        [&](int i, Worker& worker, Converted& out) {
          out.rows = convert(worker.context, movingFrame(i), options);
        },
        [&](int, const Converted& out) {
          clip.insert(clip.end(), out.rows.begin(), out.rows.end());
        });
    return clip;
  };
  const auto one = clipOn(1);
  EXPECT_TRUE(clipOn(4) == one);
  // Dithered at all.
  ConversionContext context;
  const auto plain = convert(context, movingFrame(0), {coarsePalette()});
  EXPECT_FALSE(std::equal(plain.begin(), plain.end(), one.begin()));
}

// Pixels of exactly a palette colour keep it, wherever their colour falls among the others of
// its box in the table that tells them apart: here a box of 8 x 8 x 8 colours holds 55 palette
// colours, in every word of its bitmap and at both ends of some, beside 457 that are not in
// the palette, and a picture shows all 512.
TEST(Dithering, KeepsPixelsOfPaletteColoursAmongTheirNeighbours) {
  const auto boxColour = [](int i) {
    return static_cast<std::uint32_t>((0x48 + (i >> 6)) << 16 | (0x90 + (i >> 3 & 7)) << 8 |
                                      (0x28 + (i & 7)));
  };
  const auto inPalette = [](int i) { return i % 13 == 0 || i % 32 == 31; };
  Palette palette;
  for (int i = 0; i < 512; ++i) {
    if (inPalette(i)) {
      const std::uint32_t c = boxColour(i);
      palette.entries[palette.count++] = {static_cast<std::uint8_t>(c >> 16),
                                          static_cast<std::uint8_t>(c >> 8),
                                          static_cast<std::uint8_t>(c)};
    }
  }
  for (const Rgb far : {Rgb{0, 0, 0}, Rgb{255, 255, 255}, Rgb{20, 140, 60}}) {
    palette.entries[palette.count++] = far;
  }
  // Twice, as a run of 64 pixels is first met with its boxes unfilled and then filled.
  const DeviceBitmap frame =
      frameOf(64, 16, [&](int x, int y) { return boxColour(y % 8 * 64 + x); });
  ConversionContext context;
  const auto plain = convert(context, frame, {palette});
  for (int pass = 0; pass < 2; ++pass) {
    const auto dithered = convert(context, frame, {palette, true});
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 64; ++x) {
        const std::size_t at = static_cast<std::size_t>((15 - y) * 64 + x);
        if (inPalette(y % 8 * 64 + x)) {
          ASSERT_EQ(dithered[at], plain[at]) << "at " << x << ", " << y;
        }
      }
    }
  }
}

// The vector code that moves pixels where the processor has it and the plain code give the
// same indices: on rows of random colours, of palette colours and of colours next to them,
// with any top byte, at every row of the noise's tile, and in a last run shorter than 64.
TEST(Dithering, GivesTheSameIndicesWithAndWithoutVectorCode) {
  std::uint32_t seed = 21;
  const auto random = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  };
  Palette palette = coarsePalette();
  while (palette.count < 256) {
    const std::uint32_t c = random() >> 8;
    palette.entries[palette.count++] = {static_cast<std::uint8_t>(c >> 16),
                                        static_cast<std::uint8_t>(c >> 8),
                                        static_cast<std::uint8_t>(c)};
  }
  constexpr std::size_t kWidth = 64 * 5 + 13;
  std::vector<std::vector<std::uint32_t>> rows(80, std::vector<std::uint32_t>(kWidth));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::uint32_t& pixel : rows[y]) {
      const Rgb& e = palette.entries[random() % palette.count];
      const std::uint32_t entry = static_cast<std::uint32_t>(e.red << 16 | e.green << 8 | e.blue);
      switch (y % 4) {
        case 0: pixel = random() & 0xFFFFFF; break;
        case 1: pixel = entry; break;
        case 2: pixel = entry ^ (random() & 0x030303); break;  // beside an entry, often
        default: pixel = random(); break;                      // with a top byte
      }
    }
  }
  ColourMap fastMap(palette), plainMap(palette);
  BlueNoiseDither fast(palette), plain(palette, BlueNoiseDither::Code::Plain);
  std::vector<std::uint8_t> fastOut(kWidth), plainOut(kWidth);
  // The second time, every box is filled and whole runs take the vector code.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t y = 0; y < rows.size(); ++y) {
      const auto row = static_cast<std::int64_t>(y * 7);  // rows 0 to 553 of the picture
      fast.mapRow(fastMap, rows[y].data(), fastOut.data(), kWidth, row);
      plain.mapRow(plainMap, rows[y].data(), plainOut.data(), kWidth, row);
      ASSERT_TRUE(fastOut == plainOut) << "row " << y << ", pass " << pass;
    }
  }
}

// Through the creation: a frame repeated after a different one, and after itself, comes out
// as it did the first time.
TEST(Dithering, GivesIdenticalFramesIdenticalIndices) {
  TempDir dir;
  const DeviceBitmap first = movingFrame(2), second = movingFrame(9);
  auto write = [&](const std::string& name, const DeviceBitmap& frame) {
    test::writeBmp24(dir / name, frame.width, frame.height,
                     [&](int x, int y) { return frame.pixel(x, y); });
  };
  write("a.bmp", first);
  write("b.bmp", second);
  EntryList list;
  for (const char* name : {"a.bmp", "b.bmp", "a.bmp", "a.bmp", "b.bmp"}) {
    list.append(name, Bitmap::loadFromFile(dir.path(), name));
  }
  CreationSettings settings;
  settings.dither = true;
  createVideo(list, dir / "clip.avi", settings);
  const auto decoded = test::decodeRgb24(test::shellQuote((dir / "clip.avi").string()));
  const std::size_t frameBytes = 97 * 41 * 3;
  ASSERT_EQ(decoded.size(), 5 * frameBytes);
  auto frame = [&](std::size_t i) {
    return std::vector<std::uint8_t>(
        decoded.begin() + static_cast<std::ptrdiff_t>(i * frameBytes),
        decoded.begin() + static_cast<std::ptrdiff_t>((i + 1) * frameBytes));
  };
  EXPECT_TRUE(frame(2) == frame(0));
  EXPECT_TRUE(frame(3) == frame(0));
  EXPECT_TRUE(frame(4) == frame(1));
  EXPECT_FALSE(frame(1) == frame(0));
}

}  // namespace
}  // namespace quintorel
