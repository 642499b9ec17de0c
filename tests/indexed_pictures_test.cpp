// Indexed pictures passed through: a list of 1-, 4- or 8-bit BMP pictures sharing one colour
// table comes out with that table in its order and every pixel's own index, whatever the
// pictures' row order or coding; pictures under two tables get a chosen palette instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/bitmap_info_header.h"
#include "tests/support/avi_reader.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/cli_run.h"
#include "tests/support/clip_probe.h"
#include "tests/support/outside_tool.h"
#include "tests/support/png_fixture.h"
#include "tests/support/temp_dir.h"

namespace quintorel {
namespace {

namespace fs = std::filesystem;
using test::BmpFields;

constexpr int kWidth = 13;  // odd: padded rows, and a half byte at 4 bits
constexpr int kHeight = 6;

// A table in no order a quantizer would choose, with one colour twice: only passing the indices
// through keeps both entries in use.
std::vector<std::uint32_t> tableOf(int entries) {
  std::vector<std::uint32_t> table;
  for (int i = 0; i < entries; ++i) {
    table.push_back(
        static_cast<std::uint32_t>((255 - i) * 0x010000 + (i * 37 % 256) * 0x100 + (i * 91 % 256)));
  }
  if (entries > 2) table[entries - 1] = table[1];
  return table;
}

// Frame f's index at (x, y) from the top, below 2^bits.
int indexAt(int f, int x, int y, int bits) { return (x * 7 + y * 3 + f * 5) % (1 << bits); }

struct IndexedCase {
  std::string name;
  int bits = 8;
  std::uint32_t compression = BI_RGB;
  bool topDown = false;
};

void PrintTo(const IndexedCase& c, std::ostream* out) { *out << c.name; }

// The picture's rows as the case stores them.
std::vector<std::uint8_t> storedRows(const IndexedCase& c, int f) {
  std::vector<std::uint8_t> rows;
  for (int r = 0; r < kHeight; ++r) {
    const int y = c.topDown ? r : kHeight - 1 - r;
    if (c.compression == BI_RGB) {
      const int stride = (kWidth * c.bits + 31) / 32 * 4;
      std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
      for (int x = 0; x < kWidth; ++x) {
        const int bit = x * c.bits;
        row[static_cast<std::size_t>(bit / 8)] |=
            static_cast<std::uint8_t>(indexAt(f, x, y, c.bits) << (8 - c.bits - bit % 8));
      }
      rows.insert(rows.end(), row.begin(), row.end());
    } else {
      // Runs of one pixel each: RLE4 keeps it in the high half of the byte.
      for (int x = 0; x < kWidth; ++x) {
        const int index = indexAt(f, x, y, c.bits);
        rows.push_back(1);
        rows.push_back(static_cast<std::uint8_t>(c.bits == 4 ? index << 4 : index));
      }
      rows.insert(rows.end(), {0, 0});
    }
  }
  if (c.compression != BI_RGB) rows.insert(rows.end(), {0, 1});
  return rows;
}

void writeIndexed(const fs::path& path, const IndexedCase& c, int f,
                  const std::vector<std::uint32_t>& table) {
  BmpFields fields;
  fields.width = kWidth;
  fields.height = c.topDown ? -kHeight : kHeight;
  fields.bitCount = static_cast<std::uint16_t>(c.bits);
  fields.compression = c.compression;
  fields.colours = table;
  fields.rows = storedRows(c, f);
  test::writeFile(path, test::makeBmp(fields));
}

class IndexedPassThrough : public ::testing::TestWithParam<IndexedCase> {};

TEST_P(IndexedPassThrough, KeepsTheTableAndEveryIndexAndFfmpegShowsThePicturesColours) {
  const IndexedCase& c = GetParam();
  test::TempDir dir;
  fs::create_directory(dir / "in");
  const std::vector<std::uint32_t> table = tableOf(1 << c.bits);
  constexpr int kFrames = 3;
  for (int f = 0; f < kFrames; ++f) {
    writeIndexed(dir / "in" / ("f" + std::to_string(f) + ".bmp"), c, f, table);
  }
  const test::CliRun run = test::runCli({"-o", (dir / "out.avi").string(), (dir / "in").string()});
  ASSERT_EQ(run.status, 0) << run.err;

  const test::StoredStream stream = test::readStoredStream(dir / "out.avi");
  ASSERT_EQ(stream.format.size(), BitmapInfoHeader::kSize + 256 * 4);
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t want = i < static_cast<int>(table.size()) ? table[i] : 0;
    const std::uint8_t* e = &stream.format[BitmapInfoHeader::kSize + 4 * i];
    EXPECT_EQ(std::uint32_t{e[2]} << 16 | std::uint32_t{e[1]} << 8 | e[0], want) << "entry " << i;
  }
  const std::vector<std::uint8_t> file = test::readFile(dir / "out.avi");
  const auto samples = test::samplesInMovi(file, test::parseRiff(file));
  ASSERT_EQ(samples.size(), std::size_t{kFrames});
  const int stride = (kWidth + 3) / 4 * 4;
  for (int f = 0; f < kFrames; ++f) {
    ASSERT_EQ(samples[f].bytes.size(), static_cast<std::size_t>(stride * kHeight));
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        ASSERT_EQ(samples[f].bytes[static_cast<std::size_t>((kHeight - 1 - y) * stride + x)],
                  indexAt(f, x, y, c.bits))
            << "frame " << f << " at " << x << ", " << y;
      }
    }
  }

  if (!test::haveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  const std::vector<std::uint8_t> rgb =
      test::decodeRgb24(test::shellQuote((dir / "out.avi").string()));
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(kFrames * kWidth * kHeight * 3));
  std::size_t at = 0;
  for (int f = 0; f < kFrames; ++f) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x, at += 3) {
        const std::uint32_t want = table[static_cast<std::size_t>(indexAt(f, x, y, c.bits))];
        ASSERT_EQ(std::uint32_t{rgb[at]} << 16 | std::uint32_t{rgb[at + 1]} << 8 | rgb[at + 2],
                  want)
            << "frame " << f << " at " << x << ", " << y;
      }
    }
  }
  // RLE8 with delta frames codes the same indices.
  const test::CliRun rle = test::runCli(
      {"--rle", "--key-interval", "2", "-o", (dir / "rle.avi").string(), (dir / "in").string()});
  ASSERT_EQ(rle.status, 0) << rle.err;
  EXPECT_TRUE(rgb == test::decodeRgb24(test::shellQuote((dir / "rle.avi").string())));
}

INSTANTIATE_TEST_SUITE_P(Pictures, IndexedPassThrough,
                         ::testing::Values(IndexedCase{"OneBit", 1}, IndexedCase{"FourBits", 4},
                                           IndexedCase{"EightBits", 8},
                                           IndexedCase{"EightBitsTopDown", 8, BI_RGB, true},
                                           IndexedCase{"FourBitsTopDown", 4, BI_RGB, true},
                                           IndexedCase{"Rle4", 4, BI_RLE4},
                                           IndexedCase{"Rle8", 8, BI_RLE8}),
                         [](const auto& info) { return info.param.name; });

// Indexed PNG pictures of 1, 2, 4 and 8 bits under one palette, with and without interlacing
// and a tRNS chunk: the palette and indices pass through as a BMP's do.
TEST(IndexedPictures, IndexedPngPicturesPassThroughAsBmpPicturesDo) {
  for (const int depth : {1, 2, 4, 8}) {
    test::TempDir dir;
    fs::create_directory(dir / "in");
    const std::vector<std::uint32_t> table = tableOf(1 << depth);
    test::IndexedPng png;
    png.width = kWidth;
    png.height = kHeight;
    png.bitDepth = depth;
    for (const std::uint32_t rgb : table) {
      png.palette.push_back({static_cast<std::uint8_t>(rgb >> 16),
                             static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)});
    }
    if (depth == 8) png.alphas = {0, 128};
    constexpr int kFrames = 2;
    for (int f = 0; f < kFrames; ++f) {
      png.indices.clear();
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          png.indices.push_back(static_cast<std::uint8_t>(indexAt(f, x, y, depth)));
        }
      }
      test::writeFile(dir / "in" / ("p" + std::to_string(f) + ".png"), test::makeIndexedPng(png));
    }
    const test::CliRun run =
        test::runCli({"-o", (dir / "out.avi").string(), (dir / "in").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const test::StoredStream stream = test::readStoredStream(dir / "out.avi");
    for (std::size_t i = 0; i < table.size(); ++i) {
      const std::uint8_t* e = &stream.format[BitmapInfoHeader::kSize + 4 * i];
      EXPECT_EQ(std::uint32_t{e[2]} << 16 | std::uint32_t{e[1]} << 8 | e[0], table[i])
          << depth << " bits, entry " << i;
    }
    const std::vector<std::uint8_t> file = test::readFile(dir / "out.avi");
    const auto samples = test::samplesInMovi(file, test::parseRiff(file));
    ASSERT_EQ(samples.size(), std::size_t{kFrames});
    const int stride = (kWidth + 3) / 4 * 4;
    for (int f = 0; f < kFrames; ++f) {
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          ASSERT_EQ(samples[f].bytes[static_cast<std::size_t>((kHeight - 1 - y) * stride + x)],
                    indexAt(f, x, y, depth))
              << depth << " bits, frame " << f << " at " << x << ", " << y;
        }
      }
    }
  }
}

// --palette naming the pictures' own table keeps their indices, its duplicate entry and all;
// another palette maps their colours to it.
TEST(IndexedPictures, APaletteOfThePicturesOwnTableKeepsTheirIndices) {
  const IndexedCase c{"EightBits", 8};
  test::TempDir dir;
  fs::create_directory(dir / "in");
  // Entry 50, which the pictures use, repeats entry 1: only passing the indices through keeps
  // it; mapping colours would put its pixels on entry 1.
  std::vector<std::uint32_t> table = tableOf(256);
  table[50] = table[1];
  for (int f = 0; f < 2; ++f)
    writeIndexed(dir / "in" / ("f" + std::to_string(f) + ".bmp"), c, f, table);
  // An Adobe colour table of the same colours, and one with the duplicate made distinct.
  for (const bool same : {true, false}) {
    std::vector<std::uint8_t> act;
    for (std::size_t i = 0; i < table.size(); ++i) {
      const std::uint32_t rgb = same || i != 50 ? table[i] : 0x010203;
      act.insert(act.end(), {static_cast<std::uint8_t>(rgb >> 16),
                             static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)});
    }
    test::writeFile(dir / "master.act", act);
    const test::CliRun run = test::runCli({"--palette", (dir / "master.act").string(), "-o",
                                           (dir / "out.avi").string(), (dir / "in").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::uint8_t> file = test::readFile(dir / "out.avi");
    const auto samples = test::samplesInMovi(file, test::parseRiff(file));
    ASSERT_EQ(samples.size(), 2u);
    bool sawDuplicate = false;
    const int stride = (kWidth + 3) / 4 * 4;
    for (int f = 0; f < 2; ++f) {
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const int want = indexAt(f, x, y, 8);
          const int got =
              samples[f].bytes[static_cast<std::size_t>((kHeight - 1 - y) * stride + x)];
          if (same) {
            EXPECT_EQ(got, want) << f << ": " << x << ", " << y;
          }
          // The other palette has the duplicate's colour only at entry 1.
          if (!same && want == 50) {
            sawDuplicate = true;
            EXPECT_EQ(got, 1) << f << ": " << x << ", " << y;
          }
        }
      }
    }
    if (!same) {
      EXPECT_TRUE(sawDuplicate);
    }
  }
}

// Two tables, or an indexed picture beside a true-colour one: the palette is chosen, so the
// table's order and its duplicate entry are not kept, while the colours still come out exact.
TEST(IndexedPictures, PicturesUnderDifferentTablesGetAChosenPalette) {
  const IndexedCase c{"EightBits", 8};
  for (const bool trueColour : {false, true}) {
    test::TempDir dir;
    fs::create_directory(dir / "in");
    std::vector<std::uint32_t> table = tableOf(256);
    writeIndexed(dir / "in" / "a.bmp", c, 0, table);
    if (trueColour) {
      test::writeBmp24(dir / "in" / "b.bmp", kWidth, kHeight, [&](int x, int y) {
        return table[static_cast<std::size_t>(indexAt(1, x, y, 8))];
      });
    } else {
      std::swap(table[0], table[200]);
      writeIndexed(dir / "in" / "b.bmp", c, 1, table);
    }
    const test::CliRun run =
        test::runCli({"-o", (dir / "out.avi").string(), (dir / "in").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const test::StoredStream stream = test::readStoredStream(dir / "out.avi");
    const std::uint8_t* e = &stream.format[BitmapInfoHeader::kSize + 4];
    // Colours in the order first met: entry 1 holds frame 0's second pixel, not table entry 1.
    const std::uint32_t second = table[static_cast<std::size_t>(indexAt(0, 1, 0, 8))];
    EXPECT_EQ(std::uint32_t{e[2]} << 16 | std::uint32_t{e[1]} << 8 | e[0], second)
        << (trueColour ? "with a true-colour picture" : "under two tables");
  }
}

}  // namespace
}  // namespace quintorel
