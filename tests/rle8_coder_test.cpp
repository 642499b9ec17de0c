// The BI_RLE8 coder: every frame read back by our strict reader gives the indices coded; the
// table's rows take exactly the bytes of their smallest coding, random frames at most 0.5 % more.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "tests/support/rle8_decode.h"
#include "video/rle8_coder.h"

namespace quintorel {
namespace {

using Row = std::vector<std::uint8_t>;

Row asRow(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

Row repeated(std::size_t count, std::uint8_t index) { return Row(count, index); }

Row counting(std::size_t count) {
  Row row(count);
  std::iota(row.begin(), row.end(), std::uint8_t{1});
  return row;
}

Row joined(std::initializer_list<Row> parts) {
  Row row;
  for (const Row& part : parts) row.insert(row.end(), part.begin(), part.end());
  return row;
}

struct RowCase {
  std::string name;
  Row row;
};

const RowCase kRows[] = {
    {"run_of_1", repeated(1, 7)},
    {"run_of_2", repeated(2, 7)},
    {"run_of_3", repeated(3, 7)},
    {"run_of_255", repeated(255, 7)},
    {"run_of_256", repeated(256, 7)},
    {"run_of_600", repeated(600, 0)},
    {"absolute_of_3", counting(3)},
    {"absolute_of_4", counting(4)},
    {"absolute_of_5", counting(5)},
    {"absolute_of_255", counting(255)},
    {"absolute_of_256", counting(256)},
    {"absolute_of_511", counting(511)},
    {"absolute_of_1000",
     [] {
       Row row(1000);
       for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i * 7 % 251);
       return row;
     }()},
    {"alternating",
     [] {
       Row row(101);
       for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i % 2);
       return row;
     }()},
    {"pairs_between_singles",
     joined({counting(3), repeated(2, 9), counting(4), repeated(2, 9), counting(1)})},
    {"stretch_run_stretch", joined({counting(7), repeated(4, 0), counting(7)})},
    {"zero_indices_in_a_stretch", joined({Row{0, 1, 0, 2, 0}, repeated(3, 0)})},
    // Stretches of three kept in or cut out of an absolute stretch that passes 255 pixels.
    {"runs_of_3_in_a_long_stretch",
     joined({counting(200), repeated(3, 0), counting(100), repeated(3, 0), counting(60),
             repeated(5, 9), counting(250)})},
    {"pairs_and_singles_past_255",
     [] {
       Row row(600);
       for (std::size_t i = 0; i < row.size(); ++i) {
         row[i] = static_cast<std::uint8_t>(i % 3 == 2 ? i - 1 : i);
       }
       return row;
     }()},
};

class Rle8Rows : public ::testing::TestWithParam<RowCase> {};

// One row, as a picture of one row and as every row of a taller one.
TEST_P(Rle8Rows, DecodesBackAndIsTheSmallestCoding) {
  const Row& row = GetParam().row;
  const int width = static_cast<int>(row.size());
  const std::size_t stride = (row.size() + 3) / 4 * 4;
  for (const int height : {1, 3}) {
    Row picture(stride * static_cast<std::size_t>(height), 0xEE);
    for (int y = 0; y < height; ++y)
      std::copy(row.begin(), row.end(), picture.begin() + y * stride);
    Rle8Coder coder;
    std::vector<std::uint8_t> room;
    const std::span<const std::uint8_t> coded =
        coder.keyFrame(picture, {width, height, stride}, room);

    Row decoded(picture.size(), 0xEE);
    EXPECT_EQ(test::decodeRle8(coded, width, height, stride, decoded), std::nullopt);
    EXPECT_EQ(decoded, picture) << "height " << height;
    // Each row, its end of line (the last row's end of picture instead).
    std::size_t smallest = static_cast<std::size_t>(height) * (test::smallestRowCoding(row) + 2);
    if (smallest == picture.size()) smallest += 2;  // ffmpeg's raw-frame guess avoided
    EXPECT_EQ(coded.size(), smallest) << "height " << height;
    EXPECT_LE(coded.size(), Rle8Coder::largestCoding({width, height, stride}));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, Rle8Rows, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return info.param.name; });

// A frame of `width` x `height` in a few indices with runs of random length, the padding 0xEE.
Row randomFrame(std::mt19937& random, int width, int height, int colours) {
  const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
  Row frame(stride * static_cast<std::size_t>(height), 0xEE);
  std::uniform_int_distribution<int> index(0, colours - 1), length(1, 12);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width;) {
      const auto value = static_cast<std::uint8_t>(index(random));
      for (int n = length(random); n > 0 && x < width; --n, ++x) {
        frame[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] = value;
      }
    }
  }
  return frame;
}

// Within 0.5 % of the smallest coding, frame by frame (on these, exactly the smallest).
TEST(Rle8Coder, RandomFramesAreWithinHalfAPercentOfTheSmallestCoding) {
  std::mt19937 random(17);
  Rle8Coder coder;
  for (const int width : {1, 2, 3, 7, 64, 300, 700}) {
    for (const int colours : {2, 5, 256}) {
      const int height = 4;
      const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
      const Row frame = randomFrame(random, width, height, colours);
      std::vector<std::uint8_t> room;
      const std::span<const std::uint8_t> coded =
          coder.keyFrame(frame, {width, height, stride}, room);
      Row decoded(frame.size(), 0xEE);
      ASSERT_EQ(test::decodeRle8(coded, width, height, stride, decoded), std::nullopt);
      EXPECT_EQ(decoded, frame) << width << " x " << height << ", " << colours << " colours";
      std::size_t smallest = 0;
      for (int y = 0; y < height; ++y) {
        smallest += 2 + test::smallestRowCoding(std::span(frame).subspan(
                            static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(width)));
      }
      if (smallest == frame.size()) smallest += 2;
      EXPECT_LE(static_cast<double>(coded.size()), 1.005 * static_cast<double>(smallest))
          << width << " x " << height << ", " << colours;
    }
  }
}

// The path back and the runs are found with AVX-512's byte permute and compress where the
// processor has them, or by the plain loops: the same bytes, whatever the runs' lengths (one
// pixel to past 64, where a turn of the compress ends none) and wherever they begin.
TEST(Rle8Coder, RowsAreCodedAlikeWithAndWithoutAvx512) {
  std::mt19937 random(23);
  Rle8Coder fastest(Rle8KeyRow::Code::Fastest), plain(Rle8KeyRow::Code::Plain);
  std::vector<std::uint8_t> fastestRoom, plainRoom;
  const auto same = [&](const Row& frame, int width, int height, const std::string& what) {
    const Rle8Shape shape{width, height, (static_cast<std::size_t>(width) + 3) / 4 * 4};
    EXPECT_EQ(asRow(fastest.keyFrame(frame, shape, fastestRoom)),
              asRow(plain.keyFrame(frame, shape, plainRoom)))
        << what;
  };
  for (const RowCase& row : kRows) {
    same(row.row, static_cast<int>(row.row.size()), 1, row.name);
  }
  // Runs of three, then one of more than 64 pixels among them: runs all, a turn of the
  // compress without the end of a run.
  Row threes;
  for (int i = 0; threes.size() < 300; ++i)
    threes.insert(threes.end(), 3, static_cast<std::uint8_t>(i % 7));
  same(threes, static_cast<int>(threes.size()), 1, "runs of three");
  threes.insert(threes.begin() + 99, 100, 9);
  same(threes, static_cast<int>(threes.size()), 1, "runs of three around a long run");
  // Runs of 1 to `longest` pixels in `colours` indices: noise, a photograph's mix, flat.
  for (const int longest : {3, 12, 80, 300}) {
    for (const int width : {1, 63, 64, 65, 130, 640, 1000}) {
      const int height = 3;
      const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
      Row frame(stride * height, 0xEE);
      std::uniform_int_distribution<int> index(0, 255), length(1, longest);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
          const auto value = static_cast<std::uint8_t>(index(random));
          for (int n = length(random); n > 0 && x < width; --n, ++x) {
            frame[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] = value;
          }
        }
      }
      same(frame, width, height,
           std::to_string(width) + " wide, runs up to " + std::to_string(longest));
    }
  }
}

// A frame of `previous` with a few rectangles changed; a delta frame on `previous` gives it.
TEST(Rle8Coder, DeltaFramesApplyTheChangesToTheFrameBefore) {
  std::mt19937 random(20);
  Rle8Coder coder;
  struct Shape {
    int width, height, changes;
  };
  for (const Shape shape : {Shape{1, 1, 1}, Shape{5, 3, 1}, Shape{64, 40, 3}, Shape{600, 300, 4},
                            Shape{64, 40, 0}, Shape{300, 2, 40}}) {
    const std::size_t stride = (static_cast<std::size_t>(shape.width) + 3) / 4 * 4;
    const Row previous = randomFrame(random, shape.width, shape.height, 6);
    Row current = previous;
    std::uniform_int_distribution<int> x(0, shape.width - 1), y(0, shape.height - 1), index(0, 9);
    for (int i = 0; i < shape.changes; ++i) {
      const int left = x(random), bottom = y(random);
      const int right = std::min(shape.width, left + 1 + x(random) / 3);
      const int top = std::min(shape.height, bottom + 1 + y(random) / 3);
      const auto value = static_cast<std::uint8_t>(index(random));
      for (int row = bottom; row < top; ++row) {
        for (int col = left; col < right; ++col) {
          current[static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(col)] = value;
        }
      }
    }
    const Rle8Shape rle{shape.width, shape.height, stride};
    std::vector<std::uint8_t> deltaRoom, keyRoom;
    const Row delta = asRow(coder.deltaFrame(current, previous, rle, deltaRoom));
    const std::size_t keyBytes = coder.keyFrame(current, rle, keyRoom).size();
    Row decoded = previous;
    ASSERT_EQ(test::decodeRle8(delta, shape.width, shape.height, stride, decoded), std::nullopt);
    EXPECT_EQ(decoded, current) << shape.width << " x " << shape.height;
    EXPECT_LE(delta.size(), keyBytes);
    if (shape.changes == 0) {
      EXPECT_EQ(delta, (std::vector<std::uint8_t>{0, 1}));
    }
  }
}

// Over 255 unchanged rows, then a row whose first pixels are unchanged too, in indices that
// alternate so that passing over them is the smallest coding.
TEST(Rle8Coder, DeltaPassesOverMoreRowsThanOneEscapeCarries) {
  const int width = 300, height = 600;
  const std::size_t stride = 300;
  Row previous(stride * height);
  for (std::size_t i = 0; i < previous.size(); ++i) previous[i] = static_cast<std::uint8_t>(i % 2);
  Row current = previous;
  current[580 * stride + 280] = 5;
  Rle8Coder coder;
  std::vector<std::uint8_t> room;
  const Row delta = asRow(coder.deltaFrame(current, previous, {width, height, stride}, room));
  EXPECT_EQ(delta, (std::vector<std::uint8_t>{0,   2,  0, 255, 0,  2, 0, 255, 0, 2,
                                              255, 70, 0, 2,   25, 0, 1, 5,   0, 1}));
  Row decoded = previous;
  EXPECT_EQ(test::decodeRle8(delta, width, height, stride, decoded), std::nullopt);
  EXPECT_EQ(decoded, current);
}

}  // namespace
}  // namespace quintorel
