// Clips of PNG and JPEG pictures, made by quintorel-cli from folders that mix them with BMP
// pictures, and what stops such a folder: a file that is no picture, a damaged picture.
#include <gtest/gtest.h>

#include <cmath>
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

namespace fs = std::filesystem;
using test::CliRun;
using test::runCli;
using test::TempDir;

const char* const kConvert = "/usr/bin/convert";  // ImageMagick 6 itself, not a stand-in

bool haveTools() { return fs::exists(kConvert) && test::haveTool("ffmpeg"); }

// 24 blocks of 6 x 6 pixels, each of its own colour, that the clip's palette holds; a JPEG
// of it adds the colours of its block edges.
void writeBlocks(const fs::path& file) {
  test::writeBmp24(file, 36, 24, [](int x, int y) {
    const auto block = static_cast<std::uint32_t>(x / 6 + 6 * (y / 6));
    return (block * 53 % 256) << 16 | (block * 97 % 256) << 8 | block * 151 % 256;
  });
}

// `name` in `directory` written by ImageMagick from `source` with `options`.
void convert(const TempDir& scratch, const std::string& source, const std::string& options,
             const std::string& name) {
  const auto quoted = [&](const std::string& file) {
    return test::shellQuote((scratch / file).string());
  };
  // Options that end in an output format ("JPEG:") prefix the name.
  const std::string space = options.ends_with(":") ? "" : " ";
  ASSERT_EQ(test::runTool(std::string(kConvert) + " " + quoted(source) + " " + options + space +
                          quoted(name))
                .status,
            0)
      << name;
}

// The peak signal-to-noise ratio of `frame` against `picture`, both RGB24, in decibels.
double psnr(const std::uint8_t* frame, const std::vector<std::uint8_t>& picture) {
  double squares = 0;
  for (std::size_t i = 0; i < picture.size(); ++i) {
    const double d = double(frame[i]) - double(picture[i]);
    squares += d * d;
  }
  const double mse = squares / double(picture.size());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Each kind of picture in one folder, in the order of their names; an extension saying
// nothing of the content on two of them.
const char* const kMixed[][2] = {
    {"1.bmp", ""},
    {"2.png", "-define png:color-type=2"},
    {"3.jpg", "-sampling-factor 4:2:0 -quality 90"},
    {"4.png", "-type Palette"},
    {"5.jpg", "-interlace JPEG -sampling-factor 4:4:4 -quality 95"},
    {"6.png", "-alpha set -channel A -fx i/w +channel"},
    {"7.bmp", "-quality 90 JPEG:"},  // a JPEG named .bmp
};

TEST(PngJpegClip, AFolderMixingBmpPngAndJpegMakesAClipOfEachPicture) {
  if (!haveTools()) GTEST_SKIP() << "ffmpeg or /usr/bin/convert is missing";
  TempDir scratch;
  fs::create_directory(scratch / "frames");
  writeBlocks(scratch / "source.bmp");
  for (const auto& [name, options] : kMixed) {
    convert(scratch, "source.bmp", options, std::string("frames/") + name);
  }
  const CliRun run = runCli({"-o", "clip.avi", "frames"}, scratch.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::uint8_t> frames =
      test::decodeRgb24(test::shellQuote((scratch / "clip.avi").string()));
  const std::size_t frameSize = 36 * 24 * 3;
  ASSERT_EQ(frames.size(), std::size(kMixed) * frameSize);
  // The BMP and PNG frames show their pictures as ffmpeg reads them, whose 24 colours are all in
  // the palette. ffmpeg's own JPEG decoder upsamples chroma otherwise than libjpeg does (by tens
  // at these blocks' edges): a JPEG frame is held to ImageMagick's reading, through libjpeg,
  // less the palette's error.
  for (std::size_t i = 0; i < std::size(kMixed); ++i) {
    const std::string name = kMixed[i][0];
    const std::string file = test::shellQuote((scratch / "frames" / name).string());
    const bool jpeg = name.ends_with(".jpg") || std::string(kMixed[i][1]).ends_with("JPEG:");
    std::vector<std::uint8_t> picture;
    if (jpeg) {
      const std::string read =
          test::runTool(std::string(kConvert) + " " + file + " -depth 8 RGB:-").output;
      picture.assign(read.begin(), read.end());
    } else {
      picture = test::decodeRgb24(file);
    }
    ASSERT_EQ(picture.size(), frameSize) << name;
    EXPECT_GT(psnr(&frames[i * frameSize], picture), jpeg ? 33 : 60) << name;
  }
}

TEST(PngJpegClip, ATextFileBetweenTwoPngPicturesStopsTheFolderAndNoClipIsWritten) {
  if (!haveTools()) GTEST_SKIP() << "ffmpeg or /usr/bin/convert is missing";
  TempDir scratch;
  fs::create_directory(scratch / "frames");
  writeBlocks(scratch / "source.bmp");
  convert(scratch, "source.bmp", "", "frames/a.png");
  test::writeFile(scratch / "frames" / "b.txt", std::string("frame a, then frame c\n"));
  convert(scratch, "source.bmp", "", "frames/c.png");
  const CliRun run = runCli({"-o", "out.avi", "frames"}, scratch.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です.\nframes/b.txt\n");
  EXPECT_FALSE(fs::exists(scratch / "out.avi"));
}

// Adding checks only the header; the damage shows when the picture is decoded, before the
// clip is begun: the existing clip stays as it was.
TEST(PngJpegClip, ADamagedPictureIsRefusedNamingItAndTheClipIsKept) {
  if (!haveTools()) GTEST_SKIP() << "ffmpeg or /usr/bin/convert is missing";
  for (const char* name : {"b.png", "b.jpg"}) {
    TempDir scratch;
    fs::create_directory(scratch / "frames");
    writeBlocks(scratch / "source.bmp");
    convert(scratch, "source.bmp", "", "frames/a.png");
    convert(scratch, "source.bmp", "", std::string("frames/") + name);
    std::vector<std::uint8_t> file = test::readFile(scratch / "frames" / name);
    file.resize(file.size() * 2 / 3);
    test::writeFile(scratch / "frames" / name, file);
    const std::string older = "an older clip";
    test::writeFile(scratch / "out.avi", older);

    const CliRun run = runCli({"-o", "out.avi", "frames"}, scratch.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("Could not decode picture " + std::string(name) + ": "))
        << run.err;
    EXPECT_EQ(test::readFile(scratch / "out.avi"),
              std::vector<std::uint8_t>(older.begin(), older.end()));
    EXPECT_EQ(test::filesIn(scratch.path()),
              (std::vector<std::string>{"frames", "out.avi", "source.bmp"}));
  }
}

}  // namespace
}  // namespace quintorel
