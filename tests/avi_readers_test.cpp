// Outside readers (ffprobe and ffmpeg, mediainfo, GStreamer) reading the clips the AVI writer
// makes: the stream they report, and every frame, in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/avi_clip.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"

namespace quintorel {
namespace test {

// Names the clip in gtest's messages instead of dumping its bytes.
void PrintTo(const ClipShape& clip, std::ostream* out) { *out << clip.name; }

}  // namespace test
namespace {

using test::ClipShape;

// Each clip is written once per test by SetUp and then read by each reader; the shapes cover a
// single frame, a width of 101 that is not a multiple of 4, the rates 1 and 120, and a clip long
// enough to span several parts.
const ClipShape kClips[] = {
    {"one_frame", 64, 48, 1, 25},
    {"three_frames_of_64x48_at_25", 64, 48, 3, 25},
    {"rows_of_101_pixels", 101, 3, 5, 10},
    {"rate_1", 32, 16, 4, 1},
    {"rate_120", 32, 16, 10, 120},
    // About 10 frames a part: one 'AVI ' part and three 'AVIX' parts.
    {"OpenDML_parts", 160, 120, 40, 25, 200'000},
};

// Splits each line at its first '=', so a value may itself hold '='; lines without '=' are
// skipped, and a repeated key keeps its last value.
std::map<std::string, std::string> keyValues(const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

// The index of the first frame where `actual` differs from `expected`, or -1.
int firstDifferentFrame(const std::string& actual, const std::string& expected,
                        std::size_t frameBytes) {
  // If `actual` is shorter, the frame where it ends compares short and is returned, so `at` never
  // passes the end of `actual`.
  for (std::size_t at = 0; at < expected.size(); at += frameBytes) {
    if (actual.compare(at, frameBytes, expected, at, frameBytes) != 0) {
      return static_cast<int>(at / frameBytes);
    }
  }
  // Every expected frame matched. Equal sizes mean no difference; extra bytes in `actual` give the
  // index just past the expected frames, e.g. 3 frames plus trailing data give 3.
  return actual.size() == expected.size() ? -1 : static_cast<int>(expected.size() / frameBytes);
}

// Writes the parameter's clip into a fresh temporary directory before each test; `dir_` is
// declared first, so it exists when SetUp builds `path_` from it.
class AviReaders : public ::testing::TestWithParam<ClipShape> {
 protected:
  void SetUp() override {
    path_ = dir_ / "clip.avi";
    test::writeClip(path_, GetParam());
  }
  // The clip's path quoted for the shell command lines that runTool takes.
  std::string quotedPath() const { return test::shellQuote(path_.string()); }

  test::TempDir dir_;
  std::filesystem::path path_;
};

TEST_P(AviReaders, FfprobeReportsTheStreamAndCountsEveryFrame) {
  // A missing tool fails the test rather than skipping it.
  ASSERT_TRUE(test::haveTool("ffprobe"));
  const ClipShape& clip = GetParam();
  // -count_frames makes ffprobe read the whole stream to fill nb_read_frames, and the default
  // writer without wrappers prints one key=value per line for keyValues.
  const test::ToolResult probe = test::runTool(
      "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
      "format=format_name:stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames "
      "-of default=noprint_wrappers=1 " +
      quotedPath());
  ASSERT_EQ(probe.status, 0);
  const auto values = keyValues(probe.output);
  // at() throws when ffprobe leaves a key out, and gtest reports that as a failure.
  EXPECT_EQ(values.at("format_name"), "avi");
  EXPECT_EQ(values.at("codec_name"), "rawvideo");
  EXPECT_EQ(values.at("pix_fmt"), "pal8");
  EXPECT_EQ(values.at("width"), std::to_string(clip.width));
  EXPECT_EQ(values.at("height"), std::to_string(clip.height));
  // The rate is expected as a whole fraction, e.g. "25/1" for a rate of 25.
  EXPECT_EQ(values.at("r_frame_rate"), std::to_string(clip.rate) + "/1");
  EXPECT_EQ(values.at("nb_read_frames"), std::to_string(clip.frames));
}

TEST_P(AviReaders, FfmpegDecodesEveryFrameInOrder) {
  ASSERT_TRUE(test::haveTool("ffmpeg"));
  const ClipShape& clip = GetParam();
  // Our own expansion through the palette, top row first as ffmpeg hands out pictures.
  std::string expected;
  // Frames from clipFrame hold one palette index per pixel in rows of `stride` bytes; walking y
  // down from the last row gives them top row first.
  const std::size_t stride = test::clipRowBytes(clip.width);
  for (int i = 0; i < clip.frames; ++i) {
    const std::vector<std::uint8_t> frame = test::clipFrame(clip.width, clip.height, i);
    for (int y = clip.height - 1; y >= 0; --y) {
      for (int x = 0; x < clip.width; ++x) {
        // Each index becomes its colour's channels, three bytes a pixel to match rgb24.
        for (std::uint8_t channel : test::clipColour(
                 frame[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)])) {
          expected += static_cast<char>(channel);
        }
      }
    }
  }
  const test::ToolResult decoded =
      test::runTool("ffmpeg -v error -i " + quotedPath() + " -f rawvideo -pix_fmt rgb24 -");
  ASSERT_EQ(decoded.status, 0);
  // Both checks are EXPECTs, so a short or long output still reports the first frame that differs.
  EXPECT_EQ(decoded.output.size(), expected.size());
  EXPECT_EQ(firstDifferentFrame(decoded.output, expected,
                                static_cast<std::size_t>(clip.width * clip.height * 3)),
            -1);
}

TEST_P(AviReaders, MediainfoReportsTheStream) {
  ASSERT_TRUE(test::haveTool("mediainfo"));
  const ClipShape& clip = GetParam();
  const std::filesystem::path templateFile = dir_ / "template.txt";
  test::writeFile(
      templateFile,
      std::string("General;%Format%|\nVideo;%Width%|%Height%|%FrameRate%|%FrameCount%\n"));
  const test::ToolResult info =
      test::runTool("mediainfo " + test::shellQuote("--Inform=file://" + templateFile.string()) +
                    " " + quotedPath());
  ASSERT_EQ(info.status, 0);
  char rate[32];
  // The rate is expected with three decimals, e.g. "25.000" for 25.
  std::snprintf(rate, sizeof rate, "%.3f", static_cast<double>(clip.rate));
  std::string reported = info.output;
  // Only trailing line ends are dropped, so any other extra text still fails the comparison.
  while (!reported.empty() && (reported.back() == '\n' || reported.back() == '\r')) {
    reported.pop_back();
  }
  EXPECT_EQ(reported, "AVI|" + std::to_string(clip.width) + "|" + std::to_string(clip.height) +
                          "|" + rate + "|" + std::to_string(clip.frames));
}

TEST_P(AviReaders, GstreamerDemuxesEveryFrameInOrder) {
  ASSERT_TRUE(test::haveTool("gst-launch-1.0"));
  const ClipShape& clip = GetParam();
  // avidemux hands out each 8-bit frame top row first, rows still padded to 4 bytes, with the
  // stream's palette behind the picture.
  const std::vector<std::uint8_t> format = test::clipFormat(clip.width, clip.height);
  // Past the first 40 bytes of the format comes the palette that avidemux appends to each frame.
  const std::string palette(format.begin() + 40, format.end());
  const std::size_t stride = test::clipRowBytes(clip.width);
  std::string expected;
  for (int i = 0; i < clip.frames; ++i) {
    const std::vector<std::uint8_t> frame = test::clipFrame(clip.width, clip.height, i);
    // Whole rows are copied with their padding bytes, top row first.
    for (int y = clip.height - 1; y >= 0; --y) {
      expected.append(
          frame.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * stride),
          frame.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y + 1) * stride));
    }
    expected += palette;
  }
  const std::filesystem::path demuxed = dir_ / "demuxed.raw";
  // A reader that cannot make sense of a file may wait forever instead of failing.
  const test::ToolResult run = test::runTool(
      "timeout 120 gst-launch-1.0 -q filesrc " + test::shellQuote("location=" + path_.string()) +
      " ! avidemux ! filesink " + test::shellQuote("location=" + demuxed.string()));
  ASSERT_EQ(run.status, 0);
  const std::vector<std::uint8_t> bytes = test::readFile(demuxed);
  const std::string output(bytes.begin(), bytes.end());
  EXPECT_EQ(output.size(), expected.size());
  // A frame here is its padded rows plus the palette, e.g. 3 rows of 101 pixels padded to 104
  // bytes give 312 bytes before the palette.
  EXPECT_EQ(firstDifferentFrame(output, expected,
                                stride * static_cast<std::size_t>(clip.height) + palette.size()),
            -1);
}

// Tests are named by each clip's name, so the names must stay unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Clips, AviReaders, ::testing::ValuesIn(kClips),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quintorel
