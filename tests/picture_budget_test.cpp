// The picture memory budget: content held while it fits, pictures named past it, shares given
// back with the last copy of a picture, and the budget's size from the environment.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "composition/picture_memory_budget.h"
#include "platform/bitmap.h"
#include "platform/messages.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/expect_error.h"
#include "tests/support/temp_dir.h"

namespace quintorel {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// Writes three identical 10x10 BMPs, so one file's byte size is the unit for each budget. Each
// test sets budget before calling load.
class LoadingWithinABudget : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) test::writeSolidBmp(dir / name, 10, 10, 0);
    size = std::filesystem::file_size(dir / "a.bmp");
  }
  // Loads the whole file, charging its size to budget; a picture that does not fit is read from
  // the file on use.
  Bitmap load(const std::string& name) {
    return Bitmap::loadFromFile(dir.path(), name, {Loading::Whole, budget});
  }

  test::TempDir dir;
  std::uint64_t size = 0;
  std::shared_ptr<MemoryBudget> budget;
};

// The budget holds 2.5 files, so a and b are held in memory and c is read on use, leaving size/2.
// Both pictures are the same solid colour, so the two ways of decoding must give equal pixels.
TEST_F(LoadingWithinABudget, HoldsWhatFitsAndNamesTheRest) {
  budget = std::make_shared<MemoryBudget>(2 * size + size / 2);
  const Bitmap a = load("a.bmp"), b = load("b.bmp"), c = load("c.bmp");
  EXPECT_FALSE(a.loadedOnUse());
  EXPECT_FALSE(b.loadedOnUse());
  EXPECT_TRUE(c.loadedOnUse());
  EXPECT_EQ(budget->available(), size / 2);
  // Both kinds decode alike.
  DeviceBitmap fromMemory, fromFile;
  a.decodeInto(fromMemory);
  c.decodeInto(fromFile);
  EXPECT_EQ(fromMemory.pixels, fromFile.pixels);
}

// A copy shares its picture's charge. The budget gets the size back only when the last copy is
// gone, and then b fits in memory again.
TEST_F(LoadingWithinABudget, TheShareComesBackWithTheLastCopy) {
  budget = std::make_shared<MemoryBudget>(size);
  std::optional<Bitmap> picture = load("a.bmp");
  std::optional<Bitmap> copy = picture;
  EXPECT_EQ(budget->available(), 0u);
  picture.reset();
  EXPECT_EQ(budget->available(), 0u);
  copy.reset();
  EXPECT_EQ(budget->available(), size);
  EXPECT_FALSE(load("b.bmp").loadedOnUse());
}

// The odd header is refused with the invalid-bitmap message, and the whole MiB is still available.
TEST_F(LoadingWithinABudget, ARefusedFileTakesNothing) {
  budget = std::make_shared<MemoryBudget>(kMiB);
  // An info header of 64 bytes, which no picture this program reads has.
  test::writeFile(dir / "odd.bmp", test::makeBmp({.headerSize = 64}));
  EXPECT_ERROR(load("odd.bmp"), std::string(messages::kInvalidBitmap));
  EXPECT_EQ(budget->available(), kMiB);
}

// setting is the text read from the environment, or null when unset; physical is the machine's
// memory in bytes; budget is the result expected in bytes.
struct BudgetCase {
  const char* name;
  const char* setting;
  std::uint64_t physical;
  std::uint64_t budget;
};

class PictureMemoryBudget : public testing::TestWithParam<BudgetCase> {};

TEST_P(PictureMemoryBudget, IsTheSettingOrTheLessOf1GiBAndAnEighthOfMemory) {
  EXPECT_EQ(pictureMemoryBudget(GetParam().setting, GetParam().physical), GetParam().budget);
}

// Unset, 24 GiB / 8 is 3 GiB, so the budget is capped at 1 GiB, and 4 GiB / 8 gives 512 MiB. A
// number is taken as MiB, even above that default, and "0" gives 0. Empty, negative, suffixed or
// non-numeric settings fall back to the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureMemoryBudget,
    testing::Values(BudgetCase{"unset_on_24_gib", nullptr, 24 * 1024 * kMiB, 1024 * kMiB},
                    BudgetCase{"unset_on_4_gib", nullptr, 4 * 1024 * kMiB, 512 * kMiB},
                    BudgetCase{"set_to_256", "256", 24 * 1024 * kMiB, 256 * kMiB},
                    BudgetCase{"set_beyond_the_default", "4096", 4 * 1024 * kMiB, 4096 * kMiB},
                    BudgetCase{"set_to_0", "0", 24 * 1024 * kMiB, 0},
                    BudgetCase{"empty", "", 4 * 1024 * kMiB, 512 * kMiB},
                    BudgetCase{"negative", "-5", 4 * 1024 * kMiB, 512 * kMiB},
                    BudgetCase{"with_a_unit", "12MB", 4 * 1024 * kMiB, 512 * kMiB},
                    BudgetCase{"not_a_number", "lots", 4 * 1024 * kMiB, 512 * kMiB}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quintorel
