// PNG and JPEG pictures decoded while a creation checks them, kept to be written without
// decoding them again: the clip is the one that decoding every picture twice makes, whatever
// room the kept frames are given.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "composition/entry_list.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/png_fixture.h"
#include "tests/support/temp_dir.h"
#include "video/create_video.h"

namespace quintorel {
namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;
constexpr std::uint64_t kFrameBytes = std::uint64_t{kWidth} * kHeight * 4;

// Six PNG pictures, each under a table of its own: together more than 256 colours, so only
// sampled rows are needed for the palette and no picture keeps its indices.
class KeptFrames : public testing::Test {
 protected:
  void SetUp() override {
    for (int f = 0; f < 6; ++f) {
      test::IndexedPng picture{kWidth, kHeight, 8, {}, {}, {}};
      for (int c = 0; c < 200; ++c) {
        picture.palette.push_back({static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(f * 40),
                                   static_cast<std::uint8_t>(255 - c)});
      }
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          picture.indices.push_back(static_cast<std::uint8_t>((x * 5 + y * 3 + f) % 200));
        }
      }
      const std::string name = "f" + std::to_string(f) + ".png";
      test::writeFile(dir / name, test::makeIndexedPng(picture));
      list.append(name, Bitmap::loadFromFile(dir.path(), name));
    }
  }

  std::vector<std::uint8_t> clipWith(std::optional<std::uint64_t> memory, bool rle = false) {
    CreationSettings settings;
    settings.decodedFrameMemory = memory;
    settings.rle = rle;
    createVideo(list, out / "clip.avi", settings);
    return test::readFile(out / "clip.avi");
  }

  test::TempDir dir, out;
  EntryList list;
};

TEST_F(KeptFrames, MakeTheClipThatDecodingEveryPictureAgainMakes) {
  for (const bool rle : {false, true}) {
    const std::vector<std::uint8_t> decodedTwice = clipWith(0, rle);
    ASSERT_FALSE(decodedTwice.empty());
    // Room for two frames: the rest are decoded again.
    EXPECT_EQ(clipWith(2 * kFrameBytes, rle), decodedTwice) << rle;
    EXPECT_EQ(clipWith(std::nullopt, rle), decodedTwice) << rle;
  }
}

}  // namespace
}  // namespace quintorel
