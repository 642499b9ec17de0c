// quintorel-cli as a user runs it: exit codes, what it prints, and the clip it writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/bmp_fixture.h"
#include "tests/support/cli_run.h"
#include "tests/support/clip_probe.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"

namespace quintorel {
namespace {

using test::CliRun;
using test::runCli;
using test::TempDir;

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
};

class CliUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(CliUsage, IsRefusedWithExitStatusTwoAndTheUsage) {
  TempDir scratch;
  const CliRun run = runCli(GetParam().args, scratch.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("usage: quintorel-cli"), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty());
  EXPECT_EQ(test::filesIn(scratch.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsage,
    testing::Values(UsageCase{"no_output", {"a.bmp"}},
                    UsageCase{"rate_zero", {"-r", "0", "-o", "x.avi", "a.bmp"}},
                    UsageCase{"rate_121", {"--rate", "121", "-o", "x.avi", "a.bmp"}},
                    UsageCase{"rate_with_decimals", {"--rate=2.5", "-o", "x.avi", "a.bmp"}},
                    UsageCase{"rate_not_a_number", {"-r", "fast", "-o", "x.avi", "a.bmp"}},
                    UsageCase{"rate_without_value", {"-o", "x.avi", "a.bmp", "-r"}},
                    UsageCase{"unknown_option", {"--colour", "-o", "x.avi", "a.bmp"}},
                    UsageCase{"output_ending_in_a_slash", {"-o", "out/", "a.bmp"}},
                    UsageCase{"flag_with_a_value", {"--dither=1", "-o", "x.avi", "a.bmp"}},
                    UsageCase{"short_option_joined", {"-r5", "-o", "x.avi", "a.bmp"}},
                    UsageCase{"empty_output_value", {"--output=", "a.bmp"}},
                    UsageCase{"key_colour_not_hex", {"--transparent=red", "-o", "x.avi", "a.bmp"}}),
    [](const auto& info) { return std::string(info.param.name); });

// "-o out/" once wrote the hidden clip "out/.avi"; a folder is never taken for the clip.
TEST(Cli, AnOutputThatIsAFolderIsRefusedAndLeftAsItWas) {
  TempDir scratch;
  test::writeSolidBmp(scratch / "a.bmp", 2, 2, 0);
  std::filesystem::create_directory(scratch / "out");
  for (const char* output : {"out", "out/", "out.d/"}) {
    const CliRun run = runCli({"-o", output, "a.bmp"}, scratch.path());
    EXPECT_EQ(run.status, 2) << output;
    EXPECT_EQ(run.err.rfind(std::string("quintorel-cli: the output ") + output + " is a folder", 0),
              0u)
        << run.err;
  }
  EXPECT_EQ(test::filesIn(scratch / "out"), std::vector<std::string>{});
  EXPECT_EQ(test::filesIn(scratch.path()), (std::vector<std::string>{"a.bmp", "out"}));
}

TEST(Cli, HelpAndVersionGoToStandardOutput) {
  TempDir scratch;
  const CliRun help = runCli({"--help"}, scratch.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: quintorel-cli", 0), 0u);
  const CliRun version = runCli({"--version"}, scratch.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "quintorel-cli 1.0.0\n");
}

// The described message on the first line, the file it is about on the second.
TEST(Cli, AMissingFileIsReportedAsItsEntryWouldBeNamedWithAFullStopThenItsPath) {
  TempDir scratch;
  test::writeSolidBmp(scratch / "a.bmp", 4, 4, 0);
  const CliRun run = runCli({"-o", "out.avi", "a.bmp", "sub/missing.bmp"}, scratch.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ﾌｧｲﾙ missing.bmp は開けません.\nsub/missing.bmp\n");
  EXPECT_FALSE(std::filesystem::exists(scratch / "out.avi"));
}

TEST(Cli, AddsDirectoriesInListOrderAndFilesAsGivenThenWritesSilently) {
  TempDir scratch;
  std::filesystem::create_directory(scratch / "frames");
  // Colours 0x000000 and 0xFFFFFF are in every palette; the order shows in the frames.
  test::writeSolidBmp(scratch / "frames" / "B.bmp", 8, 8, 0xFFFFFF);
  test::writeSolidBmp(scratch / "frames" / "a.bmp", 8, 8, 0x000000);
  test::writeSolidBmp(scratch / "last.bmp", 8, 8, 0x000000);
  const CliRun run = runCli({"-r", "24", "-o", "clip", "frames", "last.bmp"}, scratch.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.empty());
  EXPECT_TRUE(run.err.empty());
  const auto clip = scratch / "clip.avi";
  const test::ProbedStream probed = test::probeStream(clip);
  EXPECT_EQ(probed.frames, 3);
  EXPECT_EQ(probed.frameRate, "24/1");
  const auto pixels = test::decodeRgb24(test::shellQuote(clip.string()));
  ASSERT_EQ(pixels.size(), 3u * 8 * 8 * 3);
  EXPECT_EQ(pixels[0], 0x00);          // a.bmp
  EXPECT_EQ(pixels[8 * 8 * 3], 0xFF);  // B.bmp
  EXPECT_EQ(pixels[2 * 8 * 8 * 3], 0x00);
}

// Frames numbered without leading zeros: by name pan10 comes before pan2, which the command line
// warns of and keeps, unless asked for the order by number.
TEST(Cli, FramesNumberedInDifferentWidthsAreWarnedOfAndSortedByNumberOnRequest) {
  TempDir scratch;
  std::filesystem::create_directory(scratch / "pan");
  test::writeSolidBmp(scratch / "pan" / "pan1.bmp", 4, 4, 0x000000);
  test::writeSolidBmp(scratch / "pan" / "pan2.bmp", 4, 4, 0xFFFFFF);
  test::writeSolidBmp(scratch / "pan" / "pan10.bmp", 4, 4, 0x000000);
  const auto firstPixels = [&](const char* clip) {
    const auto pixels = test::decodeRgb24(test::shellQuote((scratch / clip).string()));
    std::vector<int> firsts;
    for (std::size_t i = 0; i < pixels.size(); i += 4 * 4 * 3) firsts.push_back(pixels[i]);
    return firsts;
  };

  const CliRun byName = runCli({"-o", "name.avi", "pan"}, scratch.path());
  EXPECT_EQ(byName.status, 0) << byName.err;
  EXPECT_EQ(byName.err,
            "quintorel-cli: warning: in pan the names hold numbers of different widths, and by "
            "name pan10.bmp comes before pan2.bmp; the frames go in name order (--order number "
            "puts them in number order)\n");
  EXPECT_EQ(firstPixels("name.avi"), (std::vector<int>{0x00, 0x00, 0xFF}));

  const CliRun byNumber = runCli({"--order", "number", "-o", "number.avi", "pan"}, scratch.path());
  EXPECT_EQ(byNumber.status, 0) << byNumber.err;
  EXPECT_EQ(byNumber.err, "");
  EXPECT_EQ(firstPixels("number.avi"), (std::vector<int>{0x00, 0xFF, 0x00}));

  // Names of one width agree in both orders: no warning.
  std::filesystem::remove(scratch / "pan" / "pan10.bmp");
  EXPECT_EQ(runCli({"-o", "name.avi", "pan"}, scratch.path()).err, "");
}

// quintorel-cli's own messages follow the locale; the described ones stay as they are.
TEST(Cli, ItsOwnMessagesAreJapaneseUnderAJapaneseLocaleAndEnglishOtherwise) {
  TempDir scratch;
  std::filesystem::create_directory(scratch / "out");
  std::vector<std::uint8_t> jpeg = test::makeBmp24(4, 4, [](int, int) { return 0u; });
  jpeg[14 + 14] = 0;  // biBitCount
  jpeg[14 + 16] = 4;  // biCompression: BI_JPEG
  test::writeFile(scratch / "bad.bmp", jpeg);
  struct Case {
    std::vector<std::string> args;
    const char* english;
    const char* japanese;
  };
  const Case cases[] = {
      {{"-o", "out", "a.bmp"},
       "quintorel-cli: the output out is a folder; name the clip's file (-o OUTPUT)\n",
       "quintorel-cli: 出力 out はﾌｫﾙﾀﾞです。AVIﾌｧｲﾙ名を指定してください (-o OUTPUT)\n"},
      {{"--order", "date", "-o", "x.avi", "a.bmp"},
       "quintorel-cli: the order must be \"name\" or \"number\", not \"date\"\n",
       "quintorel-cli: 並び順は \"name\" か \"number\" で指定してください (\"date\" は不正です)\n"},
      {{"-o", "x.avi", "bad.bmp"},
       "Could not decode picture bad.bmp: its pixels are JPEG data (compression 4), which is not "
       "supported.\n",
       "ﾋﾞｯﾄﾏｯﾌﾟ bad.bmp を読み込めません: 画素がJPEGﾃﾞｰﾀ(圧縮形式 4)で、扱えません.\n"},
      {{"-o", "x.avi", "missing.bmp"},
       "ﾌｧｲﾙ missing.bmp は開けません.\nmissing.bmp\n",
       "ﾌｧｲﾙ missing.bmp は開けません.\nmissing.bmp\n"},
  };
  for (const Case& c : cases) {
    const std::string english = runCli(c.args, scratch.path(), "C.UTF-8").err;
    const std::string japanese = runCli(c.args, scratch.path(), "ja_JP.UTF-8").err;
    // Usage errors are followed by the usage text, which is not translated.
    EXPECT_EQ(english.substr(0, std::string(c.english).size()), c.english);
    EXPECT_EQ(japanese.substr(0, std::string(c.japanese).size()), c.japanese);
  }
}

// What `convert in.png out.bmp` writes, the 124-byte header, in each variant ImageMagick chooses
// from the options; named so that the file list keeps this order.
const char* const kImageMagickDefaults[][2] = {
    {"1-24.bmp", ""},
    {"2-32-alpha.bmp", "-alpha copy"},
    {"3-rgb565.bmp", "-define bmp:subtype=RGB565"},
    {"4-argb4444.bmp", "-alpha copy -define bmp:subtype=ARGB4444"},
    {"5-8-rle.bmp", "-type Palette"},
    {"6-4.bmp", "-colors 16 -type Palette"},
};
const char* const kConvert = "/usr/bin/convert";  // ImageMagick 6 itself, not a stand-in

// 24 blocks of 4 x 4 pixels, each of its own colour: more than 16 colours, so that ImageMagick
// writes 8 bits a pixel, and few enough that every frame's colours fit the clip's palette.
void writeBlocks(const std::filesystem::path& file) {
  test::writeBmp24(file, 24, 16, [](int x, int y) {
    const auto block = static_cast<std::uint32_t>(x / 4 + 6 * (y / 4));
    return (block * 53 % 256) << 16 | (block * 97 % 256) << 8 | block * 151 % 256;
  });
}

TEST(Cli, MakesAClipFromAFolderOfImageMagicksDefaultOutput) {
  if (!std::filesystem::exists(kConvert) || !test::haveTool("ffmpeg")) {
    GTEST_SKIP() << "ffmpeg or /usr/bin/convert is missing";
  }
  TempDir scratch;
  std::filesystem::create_directory(scratch / "frames");
  writeBlocks(scratch / "source.bmp");
  const auto quoted = [&](const std::string& name) {
    return test::shellQuote((scratch / name).string());
  };
  for (const auto& [name, options] : kImageMagickDefaults) {
    const std::string file = std::string("frames/") + name;
    ASSERT_EQ(test::runTool(std::string(kConvert) + " " + quoted("source.bmp") + " " + options +
                            " " + quoted(file))
                  .status,
              0);
    ASSERT_EQ(test::readFile(scratch / file).at(14), 124) << name;
  }

  const CliRun run = runCli({"-o", "clip.avi", "frames"}, scratch.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::uint8_t> frames = test::decodeRgb24(quoted("clip.avi"));
  const std::size_t frameSize = 24 * 16 * 3;
  ASSERT_EQ(frames.size(), std::size(kImageMagickDefaults) * frameSize);
  // Each frame shows its picture as ffmpeg reads it, within 15 a channel: ffmpeg widens 4-bit
  // channels by shifting them, the clip by repeating their bits.
  for (std::size_t i = 0; i < std::size(kImageMagickDefaults); ++i) {
    const auto* name = kImageMagickDefaults[i][0];
    const std::vector<std::uint8_t> picture =
        test::decodeRgb24(quoted(std::string("frames/") + name));
    ASSERT_EQ(picture.size(), frameSize) << name;
    for (std::size_t b = 0; b < frameSize; ++b) {
      ASSERT_LE(std::abs(frames[i * frameSize + b] - picture[b]), 15)
          << name << ", byte " << b << " of the frame";
    }
  }
}

// A picture whose pixels are JPEG data is refused before the clip is begun: the existing clip
// stays as it was.
TEST(Cli, APictureOfJpegDataIsRefusedNamingItAndTheClipIsKept) {
  TempDir scratch;
  std::filesystem::create_directory(scratch / "frames");
  test::writeSolidBmp(scratch / "frames" / "a.bmp", 4, 4, 0);
  std::vector<std::uint8_t> jpeg = test::makeBmp24(4, 4, [](int, int) { return 0u; });
  jpeg[14 + 14] = 0;  // biBitCount
  jpeg[14 + 16] = 4;  // biCompression: BI_JPEG
  test::writeFile(scratch / "frames" / "b.bmp", jpeg);
  const std::string older = "an older clip";
  test::writeFile(scratch / "out.avi", older);

  const CliRun run = runCli({"-o", "out.avi", "frames"}, scratch.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "Could not decode picture b.bmp: its pixels are JPEG data (compression 4), which is "
            "not supported.\n");
  EXPECT_EQ(test::readFile(scratch / "out.avi"),
            std::vector<std::uint8_t>(older.begin(), older.end()));
  EXPECT_EQ(test::filesIn(scratch.path()), (std::vector<std::string>{"frames", "out.avi"}));
}

TEST(Cli, AnErrorOfTheCoreExitsWithStatusOne) {
  TempDir scratch;
  std::filesystem::create_directory(scratch / "none");
  const CliRun run = runCli({"-o", "out.avi", "none"}, scratch.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています.\n");
}

}  // namespace
}  // namespace quintorel
