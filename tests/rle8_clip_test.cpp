// RLE8 clips made by quintorel-cli --rle: the stream described as Windows' tools describe it,
// key frames flagged in both indexes, and every frame read by ffmpeg, GStreamer and our strict
// reader as the raw clip of the same pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/avi_file.h"
#include "tests/support/avi_reader.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/cli_run.h"
#include "tests/support/clip_pictures.h"
#include "tests/support/clip_probe.h"
#include "tests/support/outside_tool.h"
#include "tests/support/rle8_decode.h"
#include "tests/support/temp_dir.h"
#include "video/rle8_coder.h"

namespace quintorel {
namespace {

namespace fs = std::filesystem;

using test::cartoon;
using test::noise;
using test::Pictures;

// Mostly still, a few pixels changing: delta frames that pass over most of the picture.
std::uint32_t stillLife(int frame, int x, int y) {
  // The three yellow pixels on row 5 start at x = frame, so frame 2 paints x 2 to 4 and each frame
  // moves them one to the right; the rest is a fixed checkerboard of 10 by 7 grey blocks, the same
  // in every frame.
  if (y == 5 && x >= frame && x < frame + 3) return 0xFFFF00;
  return (x / 10 + y / 7) % 2 ? 0x404040 : 0xA0A0A0;
}

// White on odd frames and black on even ones, so every frame differs from the one before, even at
// one pixel.
std::uint32_t single(int frame, int, int) { return frame % 2 ? 0xFFFFFF : 0x000000; }

// Widths 96 and 300 fill whole 4-byte rows; 101 and 1 leave padding, to 104 and 4 bytes. Entries
// without a last number use the Pictures default for keyInterval.
const Pictures kLists[] = {
    {"cartoon_96x64", 96, 64, 12, cartoon},
    {"cartoon_every_4th_key", 96, 64, 12, cartoon, 4},
    {"noise_101x9", 101, 9, 5, noise},
    {"noise_every_2nd_key", 101, 9, 5, noise, 2},
    {"still_life_300x260_every_5th_key", 300, 260, 6, stillLife, 5},
    {"one_pixel", 1, 1, 3, single},
    {"one_pixel_every_2nd_key", 1, 1, 3, single, 2},
};

// SetUp builds both clips from one folder of BMP frames, raw as the reference and RLE8 as the clip
// under test; each test gets its own scratch folder, so the parameters never share files.
class Rle8Clips : public ::testing::TestWithParam<Pictures> {
 protected:
  void SetUp() override {
    const Pictures& list = GetParam();
    const fs::path frames = dir_.path() / "frames";
    fs::create_directories(frames);
    for (int i = 0; i < list.frames; ++i) {
      // Numbering from 100 gives every name three digits, so sorting by name keeps frame order
      // (f100 to f111 for twelve frames).
      test::writeBmp24(frames / ("f" + std::to_string(100 + i) + ".bmp"), list.width, list.height,
                       [&](int x, int y) { return list.pixel(i, x, y); });
    }
    raw_ = dir_.path() / "raw.avi";
    rle_ = dir_.path() / "rle.avi";
    // No --rle: this clip's uncompressed frames and format are what the RLE8 clip is compared
    // against.
    ASSERT_EQ(test::runCli({"-o", raw_.string(), frames.string()}).status, 0);
    // The interval is always passed, so each list's own key pattern is the one the index tests
    // expect.
    const test::CliRun run =
        test::runCli({"--rle", "--key-interval", std::to_string(list.keyInterval), "-o",
                      rle_.string(), frames.string()});
    ASSERT_EQ(run.status, 0) << run.err;
  }

  test::TempDir dir_;
  fs::path raw_;
  fs::path rle_;
};

TEST_P(Rle8Clips, StreamIsDescribedAsWindowsToolsDescribeIt) {
  const Pictures& list = GetParam();
  const test::StoredStream raw = test::readStoredStream(raw_);
  const test::StoredStream rle = test::readStoredStream(rle_);
  EXPECT_EQ(test::fourccText(rle.fccHandler), "mrle");
  ASSERT_EQ(rle.format.size(), raw.format.size());
  EXPECT_EQ(test::field32(rle.format, 16), 1u);  // biCompression BI_RLE8
  // Rows are rounded up to a multiple of 4 bytes: (101 + 3) / 4 * 4 = 104, and a width of 1 gives
  // 4.
  const std::size_t stride = (static_cast<std::size_t>(list.width) + 3) / 4 * 4;
  // biSizeImage holds the coder's bound for the largest coding of a frame this size, not the raw
  // frame's byte count.
  EXPECT_EQ(test::field32(rle.format, 20),
            Rle8Coder::largestCoding({list.width, list.height, stride}));  // biSizeImage
  // Every other field of the header, and the colour table, as in the raw clip.
  for (const std::size_t at : {0, 4, 8, 12, 14, 24, 28, 32, 36}) {
    // Offsets 16 and 20 are left out: they hold the compression and the image size checked above.
    EXPECT_EQ(test::field16(rle.format, at), test::field16(raw.format, at)) << "offset " << at;
  }
  EXPECT_TRUE(std::equal(rle.format.begin() + 40, rle.format.end(), raw.format.begin() + 40));

  const std::vector<std::uint8_t> file = test::readFile(rle_);
  const std::vector<test::RiffChunk> chunks = test::parseRiff(file);
  std::size_t largest = 0;
  const std::vector<test::FoundSample> samples = test::samplesInMovi(file, chunks);
  // The largest sample actually stored in movi; both the stream header and the main header must
  // give this value.
  for (const auto& sample : samples) largest = std::max(largest, sample.bytes.size());
  EXPECT_EQ(rle.suggestedBufferSize, largest);
  const test::RiffChunk* avih = chunks.front()
                                    .find(fourcc('L', 'I', 'S', 'T'), fourcc('h', 'd', 'r', 'l'))
                                    ->find(fourcc('a', 'v', 'i', 'h'));
  EXPECT_EQ(test::field32(file, avih->data() + 28), largest);  // dwSuggestedBufferSize
  const test::RiffChunk* movi =
      chunks.front().find(fourcc('L', 'I', 'S', 'T'), fourcc('m', 'o', 'v', 'i'));
  // Exactly one compressed-frame chunk per picture, none dropped or repeated.
  EXPECT_EQ(movi->findAll(fourcc('0', '0', 'd', 'c')).size(),
            static_cast<std::size_t>(list.frames));
}

// Key flags are read three ways: from idx1, from the OpenDML super index and from ffprobe's
// packets. With interval 4 over 12 frames, only frames 0, 4 and 8 are keys.
TEST_P(Rle8Clips, BothIndexesFlagTheKeyFramesOnly) {
  const Pictures& list = GetParam();
  const std::vector<std::uint8_t> file = test::readFile(rle_);
  const std::vector<test::RiffChunk> chunks = test::parseRiff(file);
  const std::vector<test::FoundSample> idx1 = test::samplesThroughIdx1(file, chunks);
  const std::vector<test::FoundSample> odml = test::samplesThroughSuperIndex(file, chunks);
  const std::vector<test::ProbedPacket> packets = test::probePackets(rle_);
  ASSERT_EQ(idx1.size(), static_cast<std::size_t>(list.frames));
  ASSERT_EQ(odml.size(), idx1.size());
  ASSERT_EQ(packets.size(), idx1.size());
  for (std::size_t i = 0; i < idx1.size(); ++i) {
    const bool key = i % static_cast<std::size_t>(list.keyInterval) == 0;
    EXPECT_EQ(idx1[i].keyFrame, key) << "frame " << i;
    EXPECT_EQ(odml[i].keyFrame, key) << "frame " << i;
    EXPECT_EQ(packets[i].key, key) << "frame " << i;
    // Both indexes must point at the same sample bytes.
    EXPECT_EQ(odml[i].bytes, idx1[i].bytes) << "frame " << i;
  }
}

// Our own reader, which refuses what any reader might refuse, gives the raw clip's indices.
TEST_P(Rle8Clips, EveryFrameDecodesStrictlyToTheRawFrame) {
  const Pictures& list = GetParam();
  const std::vector<std::uint8_t> rawFile = test::readFile(raw_);
  const std::vector<std::uint8_t> rleFile = test::readFile(rle_);
  const auto raw = test::samplesInMovi(rawFile, test::parseRiff(rawFile));
  const auto rle = test::samplesInMovi(rleFile, test::parseRiff(rleFile));
  ASSERT_EQ(rle.size(), raw.size());
  const std::size_t stride = (static_cast<std::size_t>(list.width) + 3) / 4 * 4;
  // One zeroed buffer of the raw frame's size is kept across frames, so each delta frame decodes
  // on top of the picture before it.
  std::vector<std::uint8_t> picture(raw.front().bytes.size(), 0);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // std::nullopt means the strict decoder accepted the sample with nothing to object to.
    ASSERT_EQ(test::decodeRle8(rle[i].bytes, list.width, list.height, stride, picture),
              std::nullopt)
        << "frame " << i;
    // Only the first width bytes of each row are compared; the padding up to stride is not
    // checked.
    for (int y = 0; y < list.height; ++y) {
      const auto row = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * stride);
      ASSERT_TRUE(std::equal(picture.begin() + row, picture.begin() + row + list.width,
                             raw[i].bytes.begin() + row))
          << "frame " << i << ", row " << y;
    }
    // ffmpeg takes a sample of the raw frame's size to be raw.
    EXPECT_NE(rle[i].bytes.size(), raw[i].bytes.size()) << "frame " << i;
  }
}

TEST_P(Rle8Clips, FfmpegDecodesEveryFrameAsTheRawClip) {
  // An assertion rather than a skip: without ffmpeg, this test fails.
  ASSERT_TRUE(test::haveTool("ffmpeg"));
  EXPECT_EQ(test::probeStream(rle_).codec, "msrle");
  const std::vector<std::uint8_t> raw = test::decodeRgb24(test::shellQuote(raw_.string()));
  ASSERT_FALSE(raw.empty());
  // The whole decoded RGB24 streams of the two clips must match byte for byte.
  EXPECT_TRUE(raw == test::decodeRgb24(test::shellQuote(rle_.string())));
}

// avdec_msrle hands out each frame's indices top row first, rows padded to 4 bytes, with the
// palette behind them: compared with the raw clip's frames and colour table as stored.
TEST_P(Rle8Clips, GstreamerDecodesEveryFrameToTheRawIndices) {
  // As with ffmpeg, missing GStreamer tools fail the test rather than skip it.
  ASSERT_TRUE(test::haveTool("gst-launch-1.0"));
  ASSERT_EQ(test::runTool("gst-inspect-1.0 avdec_msrle >/dev/null").status, 0)
      << "avdec_msrle (gstreamer1.0-libav) is missing";
  const Pictures& list = GetParam();
  const fs::path decoded = dir_.path() / "decoded.raw";
  // timeout ends a pipeline that hangs after 120 seconds, which fails the status check below.
  const test::ToolResult run = test::runTool(
      "timeout 120 gst-launch-1.0 -q filesrc " + test::shellQuote("location=" + rle_.string()) +
      " ! avidemux ! avdec_msrle ! filesink " + test::shellQuote("location=" + decoded.string()));
  ASSERT_EQ(run.status, 0);

  const std::vector<std::uint8_t> rawFile = test::readFile(raw_);
  const auto raw = test::samplesInMovi(rawFile, test::parseRiff(rawFile));
  const std::vector<std::uint8_t> format = test::readStoredStream(raw_).format;
  const std::size_t stride = (static_cast<std::size_t>(list.width) + 3) / 4 * 4;
  const std::vector<std::uint8_t> output = test::readFile(decoded);
  // Each output frame is its index rows plus 1024 palette bytes (256 entries of 4); 101 by 9 gives
  // 104 * 9 + 1024 = 1960.
  const std::size_t frameBytes = stride * static_cast<std::size_t>(list.height) + 1024;
  ASSERT_EQ(output.size(), frameBytes * raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const std::uint8_t* frame = output.data() + i * frameBytes;
    for (int y = 0; y < list.height; ++y) {
      const std::uint8_t* row = raw[i].bytes.data() + static_cast<std::size_t>(y) * stride;
      // Row y of the raw sample is compared with output row height - 1 - y; with height 9, stored
      // row 0 is shown row 8.
      const std::uint8_t* shown = frame + static_cast<std::size_t>(list.height - 1 - y) * stride;
      ASSERT_TRUE(std::equal(row, row + list.width, shown)) << "frame " << i << ", row " << y;
    }
    // The palette as BGRx: the colour table's blue, green and red.
    for (std::size_t c = 0; c < 256; ++c) {
      const std::uint8_t* entry = frame + frameBytes - 1024 + 4 * c;
      const std::uint8_t* stored = format.data() + 40 + 4 * c;
      // Only the first three bytes of each entry are compared; the fourth byte is not checked.
      ASSERT_TRUE(std::equal(stored, stored + 3, entry)) << "frame " << i << ", colour " << c;
    }
  }
}

// Each case is named after its list, so a failure names the pictures it came from.
INSTANTIATE_TEST_SUITE_P(Lists, Rle8Clips, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return info.param.name; });

// Usage errors: status 2, the reason and the usage, and nothing written.
TEST(Rle8CommandLine, KeyIntervalNeedsRleAndAWholeNumberFromOne) {
  // Each case pairs the arguments with a piece of text that must appear in the error output.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--key-interval", "5", "-o", "x.avi", "a.bmp"}, "--key-interval needs --rle"},
      {{"--rle", "--key-interval", "0", "-o", "x.avi", "a.bmp"}, "from 1 up, not \"0\""},
      {{"--rle", "--key-interval=-3", "-o", "x.avi", "a.bmp"}, "from 1 up, not \"-3\""},
      {{"--rle", "--key-interval", "2.5", "-o", "x.avi", "a.bmp"}, "from 1 up, not \"2.5\""},
      {{"--rle", "-o", "x.avi", "a.bmp", "--key-interval"}, "option --key-interval needs a value"},
  };
  for (const auto& [args, reason] : cases) {
    // A fresh folder for each case lets the emptiness check below see only that run's files.
    test::TempDir scratch;
    const test::CliRun run = test::runCli(args, scratch.path());
    EXPECT_EQ(run.status, 2) << reason;
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("usage: quintorel-cli"), std::string::npos) << run.err;
    // A usage error must leave no clip and no other file behind.
    EXPECT_TRUE(fs::is_empty(scratch.path())) << reason;
  }
}

}  // namespace
}  // namespace quintorel
