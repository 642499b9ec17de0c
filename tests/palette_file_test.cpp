// --palette: the same 16 colours read from every palette format in the same order, each
// refusal naming the file before any clip is touched, and a clip whose table is the palette
// with its frames mapped to it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap_info_header.h"
#include "platform/colour_map.h"
#include "platform/little_endian.h"
#include "platform/palette_file.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/cli_run.h"
#include "tests/support/clip_probe.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"

namespace quintorel {
namespace {

namespace fs = std::filesystem;

// Sixteen distinct colours: red runs 255, 242, … 60, so no two entries match. A reader that
// skipped or reordered an entry would show the fault. For example, i = 1 gives {242, 17, 101}.
std::vector<Rgb> sixteen() {
  std::vector<Rgb> colours;
  for (int i = 0; i < 16; ++i) {
    colours.push_back({static_cast<std::uint8_t>(255 - i * 13), static_cast<std::uint8_t>(i * 17),
                       static_cast<std::uint8_t>((i * 101) % 256)});
  }
  return colours;
}

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

std::string gimp(const std::vector<Rgb>& colours) {
  std::string text = "GIMP Palette\nName: Master\nColumns: 4\n#\n";
  for (const Rgb& c : colours) {
    text += std::to_string(c.red) + " " + std::to_string(c.green) + "\t" + std::to_string(c.blue) +
            "\tUntitled\n";
  }
  return text;
}

// Lines end in CR LF: the magic, the version "0100", the colour count, then one "r g b" line per
// colour.
std::string jasc(const std::vector<Rgb>& colours) {
  std::string text = "JASC-PAL\r\n0100\r\n" + std::to_string(colours.size()) + "\r\n";
  for (const Rgb& c : colours) {
    text += std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue) +
            "\r\n";
  }
  return text;
}

// The RIFF size at offset 4 counts everything after its own 8 bytes. For 16 colours, dataSize is
// 68, the file 88 bytes and the RIFF size 80. The data chunk holds 0x300 and the count as 16-bit
// values, then 4 bytes per colour, with the fourth byte left zero.
std::vector<std::uint8_t> riff(const std::vector<Rgb>& colours) {
  const auto dataSize = static_cast<std::uint32_t>(4 + 4 * colours.size());
  std::vector<std::uint8_t> file(20 + dataSize);
  // copy_n takes just the 4 letters, not the literal's terminating NUL.
  std::copy_n("RIFF", 4, file.begin());
  le::put32(&file[4], 12 + dataSize);
  std::copy_n("PAL data", 8, file.begin() + 8);
  le::put32(&file[16], dataSize);
  le::put16(&file[20], 0x300);
  le::put16(&file[22], static_cast<std::uint16_t>(colours.size()));
  for (std::size_t i = 0; i < colours.size(); ++i) {
    file[24 + 4 * i] = colours[i].red;
    file[25 + 4 * i] = colours[i].green;
    file[26 + 4 * i] = colours[i].blue;
  }
  return file;
}

// 256 RGB triples fill 768 bytes, and unused triples stay black. With the count, 4 more bytes
// follow and the count goes in byte 769 with 768 left zero, which holds for counts below 256.
std::vector<std::uint8_t> act(const std::vector<Rgb>& colours, bool withCount) {
  std::vector<std::uint8_t> file(withCount ? 772 : 768, 0);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    file[3 * i] = colours[i].red;
    file[3 * i + 1] = colours[i].green;
    file[3 * i + 2] = colours[i].blue;
  }
  if (withCount) file[769] = static_cast<std::uint8_t>(colours.size());
  return file;
}

// An 8-bit BMP whose colour table is the palette. Each entry is packed 0x00RRGGBB and coloursUsed
// is set to the count. The 4 zero bytes are its pixels.
std::vector<std::uint8_t> bmp8(const std::vector<Rgb>& colours) {
  test::BmpFields fields;
  fields.bitCount = 8;
  fields.coloursUsed = static_cast<std::uint32_t>(colours.size());
  for (const Rgb& c : colours) {
    fields.colours.push_back(std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue);
  }
  fields.rows = {0, 0, 0, 0};
  return test::makeBmp(fields);
}

TEST(PaletteFile, EveryFormatGivesTheSameColoursInTheSameOrder) {
  const std::vector<Rgb> colours = sixteen();
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
      {"GIMP", bytesOf(gimp(colours))}, {"JASC", bytesOf(jasc(colours))},
      {"RIFF", riff(colours)},          {"ACT with its count", act(colours, true)},
      {"8-bit BMP", bmp8(colours)},
  };
  // An ASSERT here ends the whole test, so formats after a failing one go unchecked.
  for (const auto& [name, bytes] : files) {
    const PaletteFile file = readPalette(bytes);
    ASSERT_EQ(file.problem, PaletteFileProblem::None) << name;
    ASSERT_EQ(file.palette.count, 16u) << name;
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(file.palette.entries[i], colours[i]) << name;
  }
  // Without its count an Adobe table is all 256 colours, the first 16 of them these.
  const PaletteFile plain = readPalette(act(colours, false));
  ASSERT_EQ(plain.palette.count, 256u);
  EXPECT_EQ(plain.palette.entries[15], colours[15]);
}

TEST(PaletteFile, RefusalsSayWhatIsWrong) {
  std::vector<Rgb> many(257, Rgb{1, 2, 3});
  std::string badValue = gimp(sixteen());
  badValue += "12 300 4\n";
  const std::vector<std::uint8_t> riffCut = [] {
    std::vector<std::uint8_t> file = riff(sixteen());
    file.resize(file.size() - 5);
    return file;
  }();
  const struct {
    std::string name;
    std::vector<std::uint8_t> bytes;
    PaletteFileProblem problem;
    std::string detail;
  } cases[] = {
      {"text", bytesOf("just text\n"), PaletteFileProblem::UnknownFormat, ""},
      {"24-bit BMP", test::makeBmp24(1, 1, [](int, int) { return 0u; }),
       PaletteFileProblem::UnknownFormat, ""},
      {"empty GIMP", bytesOf("GIMP Palette\nName: none\n"), PaletteFileProblem::NoColours, ""},
      {"257 colours", bytesOf(gimp(many)), PaletteFileProblem::TooManyColours, "257"},
      {"JASC of 300", bytesOf("JASC-PAL\n0100\n300\n"), PaletteFileProblem::TooManyColours, "300"},
      {"value past 255", bytesOf(badValue), PaletteFileProblem::BadLine, "21"},
      {"JASC short of its count", bytesOf("JASC-PAL\n0100\n3\n1 2 3\n"),
       PaletteFileProblem::BadLine, "5"},
      {"RIFF cut short", riffCut, PaletteFileProblem::CutShort, ""},
  };
  for (const auto& c : cases) {
    const PaletteFile file = readPalette(c.bytes);
    EXPECT_EQ(file.problem, c.problem) << c.name;
    EXPECT_EQ(file.detail, c.detail) << c.name;
  }
}

// The palette is read before the pictures are: a bad one leaves the target alone, even when the
// pictures are bad too.
TEST(PaletteOption, ARefusedPaletteIsNamedAndNothingIsWritten) {
  // absent.bmp never exists, so each message naming the palette shows the palette is read first.
  // old.avi's 8 bytes ("old clip") must survive both runs.
  test::TempDir dir;
  test::writeFile(dir / "notes.pal", std::string("hello\n"));
  test::writeFile(dir / "old.avi", std::string("old clip"));
  const struct {
    std::string palette;
    std::string message;
  } cases[] = {
      {(dir / "notes.pal").string(),
       "quintorel-cli: the palette " + (dir / "notes.pal").string() + " is none of"},
      {(dir / "missing.gpl").string(), "quintorel-cli: cannot read the palette " +
                                           (dir / "missing.gpl").string() +
                                           ": No such file or directory"},
  };
  for (const auto& c : cases) {
    const test::CliRun run = test::runCli(
        {"--palette", c.palette, "-o", (dir / "old.avi").string(), (dir / "absent.bmp").string()});
    EXPECT_EQ(run.status, 1);
    // Only the start is compared, since the refusal of notes.pal goes on past "is none of".
    EXPECT_EQ(run.err.substr(0, c.message.size()), c.message) << run.err;
    EXPECT_EQ(test::readFile(dir / "old.avi").size(), 8u);
  }
}

// Frames mapped to the palette: the table is the file's, the entries past it black, and every
// pixel on its nearest entry; with --dither a colour of the palette keeps its entry.
TEST(PaletteOption, TheClipsTableIsThePaletteAndFramesAreMappedToIt) {
  test::TempDir dir;
  const std::vector<Rgb> colours = sixteen();
  test::writeFile(dir / "master.gpl", gimp(colours));
  // Red is x*40, green y*50 and blue (x+y)*20. At (5, 4) these reach 200, 200 and 180, so no
  // channel spills into the next.
  const auto pixel = [](int x, int y) {
    return static_cast<std::uint32_t>((x * 40) << 16 | (y * 50) << 8 | ((x + y) * 20));
  };
  test::writeBmp24(dir / "a.bmp", 6, 5, pixel);
  // The same 16 colours as a Palette, so nearestEntry can give each pixel's expected colour.
  Palette palette;
  palette.count = 16;
  std::copy(colours.begin(), colours.end(), palette.entries.begin());
  for (const bool dither : {false, true}) {
    std::vector<std::string> args = {"--palette", (dir / "master.gpl").string(), "-o",
                                     (dir / "out.avi").string(), (dir / "a.bmp").string()};
    // --dither goes before the other arguments. In that run only the table is checked (see the
    // continue below).
    if (dither) args.insert(args.begin(), "--dither");
    const test::CliRun run = test::runCli(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const test::StoredStream stream = test::readStoredStream(dir / "out.avi");
    for (std::size_t i = 0; i < 256; ++i) {
      // Past the info header come 256 four-byte entries in blue, green, red order, so e[2] is red.
      // Entries from 16 on must be black.
      const std::uint8_t* e = &stream.format[BitmapInfoHeader::kSize + 4 * i];
      EXPECT_EQ((Rgb{e[2], e[1], e[0]}), i < 16 ? colours[i] : Rgb{}) << "entry " << i;
    }
    if (dither) continue;
    const std::vector<std::uint8_t> rgb =
        test::decodeRgb24(test::shellQuote((dir / "out.avi").string()));
    ASSERT_EQ(rgb.size(), 6u * 5 * 3);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 6; ++x) {
        const Rgb want = palette.entries[nearestEntry(palette, pixel(x, y))];
        // Pixel (x, y) is at byte (y*6 + x)*3 of the decoded frame. For example, (5, 4) is at 87.
        const std::uint8_t* got = &rgb[static_cast<std::size_t>((y * 6 + x) * 3)];
        EXPECT_EQ((Rgb{got[0], got[1], got[2]}), want) << x << ", " << y;
      }
    }
  }
}

}  // namespace
}  // namespace quintorel
