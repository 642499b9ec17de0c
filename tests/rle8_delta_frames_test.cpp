// Delta frames coded on the frame threads, each against the frame before it that another
// thread converted: every frame decodes to the raw clip's, and a creation that stops while a
// thread waits for the frame before ends, cancelled or failing.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "composition/entry_list.h"
#include "composition/work_progress.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "tests/support/avi_reader.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/expect_error.h"
#include "tests/support/fake_file_ops.h"
#include "tests/support/rle8_decode.h"
#include "tests/support/temp_dir.h"
#include "video/create_video.h"

namespace quintorel {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 70;
constexpr int kHeight = 24;
constexpr int kFrames = 40;

// Flat ground, a box that moves and a noisy strip that changes every frame: delta frames that
// pass over rows and pixels, and rows coded whole.
std::uint32_t pixel(int frame, int x, int y) {
  if (y < 4) return static_cast<std::uint32_t>((x * 37 + frame * 11) % 7) * 0x202020;
  if (x >= frame && x < frame + 9 && y >= 10 && y < 16) return 0xE03020;
  return y < 14 ? 0x70B0E0 : 0x40A040;
}

// Every pixel changing from frame to frame: delta frames as large as key frames.
std::uint32_t noise(int frame, int x, int y) {
  const auto h = static_cast<std::uint32_t>(x * 73 + y * 151 + frame * 29) * 2654435761u;
  return (h >> 8) & 0xFFFFFF;
}

// Cancels the work at the third frame written.
struct CancelWhileWriting final : WorkProgress {
  void advanced(WorkStage stage, int done, int) override {
    if (stage == WorkStage::Writing && done == 3) cancelling = true;
  }
  bool cancelled() const override { return cancelling; }
  bool cancelling = false;
};

class Rle8DeltaFrames : public testing::Test {
 protected:
  void addFrames(int width, int height, std::uint32_t (*colour)(int, int, int) = pixel) {
    for (int i = 0; i < kFrames; ++i) {
      const std::string name = "f" + std::to_string(100 + i) + ".bmp";
      test::writeBmp24(dir.path() / name, width, height,
                       [&](int x, int y) { return colour(i, x, y); });
      list.append(name, Bitmap::loadFromFile(dir.path(), name));
    }
  }

  std::vector<test::FoundSample> samples(const CreationSettings& settings) {
    createVideo(list, out.path() / "clip.avi", settings);
    const std::vector<std::uint8_t> file = test::readFile(out.path() / "clip.avi");
    return test::samplesInMovi(file, test::parseRiff(file));
  }

  test::TempDir dir, out;
  EntryList list;
};

TEST_F(Rle8DeltaFrames, DecodeToTheRawFramesWhateverTheKeyInterval) {
  addFrames(kWidth, kHeight);
  const std::vector<test::FoundSample> raw = samples({});
  ASSERT_EQ(raw.size(), static_cast<std::size_t>(kFrames));
  const std::size_t stride = (kWidth + 3) / 4 * 4;
  for (const int interval : {2, 3, 7, 1000}) {
    CreationSettings settings;
    settings.rle = true;
    settings.keyInterval = interval;
    const std::vector<test::FoundSample> rle = samples(settings);
    ASSERT_EQ(rle.size(), raw.size());
    std::vector<std::uint8_t> picture(raw.front().bytes.size(), 0);
    for (std::size_t i = 0; i < rle.size(); ++i) {
      ASSERT_EQ(test::decodeRle8(rle[i].bytes, kWidth, kHeight, stride, picture), std::nullopt);
      ASSERT_EQ(picture, raw[i].bytes) << "key interval " << interval << ", frame " << i;
    }
  }
}

TEST_F(Rle8DeltaFrames, ACreationStoppedWhileThreadsWaitForTheFrameBeforeEnds) {
  // Frames large enough to be written one by one, not gathered until the end.
  addFrames(320, 240, noise);
  test::writeFile(out.path() / "clip.avi", std::string("an older clip"));
  CreationSettings settings;
  settings.rle = true;
  settings.keyInterval = 1000;
  CancelWhileWriting cancel;
  settings.progress = &cancel;
  EXPECT_THROW(createVideo(list, out.path() / "clip.avi", settings), Cancelled);

  // The disk full after a few frames.
  test::FakeFileOps fullDisk;
  fullDisk.fault = {test::FileCall::Write, 4, ENOSPC, true};
  settings.progress = nullptr;
  settings.file.ops = &fullDisk;
  EXPECT_ERROR(createVideo(list, out.path() / "clip.avi", settings),
               std::string(messages::kCouldNotAddFrame));
  EXPECT_EQ(test::readFile(out.path() / "clip.avi").size(), std::string("an older clip").size());
}

}  // namespace
}  // namespace quintorel
