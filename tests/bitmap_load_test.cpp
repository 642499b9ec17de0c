// Loading a picture: which files are accepted and refused with which message, the size read
// from the header, and the content read once and shared by copies.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/little_endian.h"
#include "platform/messages.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/expect_error.h"
#include "tests/support/temp_dir.h"

namespace quintorel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::cut;
using test::makeBmp;

// A picture of 5 x `height` behind an info header of `headerSize` bytes, without rows.
Bytes fiveWide(std::uint32_t headerSize, std::int32_t height = 3) {
  // Serves both the header sizes that are refused and those accepted as 5 by 3.
  return makeBmp({.headerSize = headerSize, .width = 5, .height = height});
}

// The file header and the first 8 bytes of an info header that states `size` and a width of 5.
Bytes withHeaderSizeField(std::uint32_t size) {
  // Cut right after the width, so the header size field can take values no header of makeBmp's
  // has, such as 0 and 0xFFFFFFFF; offset 14 is the first byte past the file header.
  Bytes file = cut(makeBmp({.width = 5}), 14 + 8);
  le::put32(&file[14], size);
  return file;
}

// width and height default to 0, the size expected of an accepted file whose header stops before
// them.
struct LoadCase {
  const char* name;
  Bytes file;
  std::optional<std::string_view> error;  // the message, or none when the file is accepted
  std::int32_t width = 0;
  std::int32_t height = 0;
};
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// Lengths below the 14-byte file header give the stream read message; a wrong signature, too
// little content or an unknown header size give the invalid bitmap message. Headers of 12, 40, 108
// and 124 bytes load, even when they are cut short, and a negative height loads as its positive
// size.
const LoadCase kLoadCases[] = {
    {"zero_length_is_an_empty_picture", {}, std::nullopt},
    {"1_byte", {'B'}, messages::kStreamRead},
    {"13_bytes", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, messages::kStreamRead},
    {"14_bytes_not_bm", Bytes(14, 'X'), messages::kInvalidBitmap},
    {"bm_without_content", cut(makeBmp({}), 14), messages::kInvalidBitmap},
    {"bm_with_3_bytes_of_content", cut(makeBmp({.headerSize = 12}), 14 + 3),
     messages::kInvalidBitmap},
    {"header_size_0", withHeaderSizeField(0), messages::kInvalidBitmap},
    // The sizes no header of the four has: those of other writers' headers (16 to 64 bytes,
    // OS/2's and Adobe's), one byte off the larger two, and the largest number.
    {"header_size_16", fiveWide(16), messages::kInvalidBitmap},
    {"header_size_52", fiveWide(52), messages::kInvalidBitmap},
    {"header_size_56", fiveWide(56), messages::kInvalidBitmap},
    {"header_size_64", fiveWide(64), messages::kInvalidBitmap},
    {"header_size_107", fiveWide(107), messages::kInvalidBitmap},
    {"header_size_109", fiveWide(109), messages::kInvalidBitmap},
    {"header_size_123", fiveWide(123), messages::kInvalidBitmap},
    {"header_size_125", fiveWide(125), messages::kInvalidBitmap},
    {"header_size_4294967295", withHeaderSizeField(0xFFFFFFFF), messages::kInvalidBitmap},
    {"header_size_12_alone", cut(makeBmp({.headerSize = 12}), 14 + 4), std::nullopt},
    {"header_size_40_alone", cut(makeBmp({}), 14 + 4), std::nullopt},
    {"header_size_40_without_height", cut(makeBmp({.width = 5}), 14 + 8), std::nullopt},
    {"core_header_7_by_2", makeBmp({.headerSize = 12, .width = 7, .height = 2}), std::nullopt, 7,
     2},
    {"info_header_5_by_3", fiveWide(40), std::nullopt, 5, 3},
    {"top_down_height_made_positive", fiveWide(40, -3), std::nullopt, 5, 3},
    {"v4_header_5_by_3", fiveWide(108), std::nullopt, 5, 3},
    {"v5_header_top_down_5_by_3", fiveWide(124, -3), std::nullopt, 5, 3},
    {"header_size_108_alone", cut(makeBmp({.headerSize = 108}), 14 + 4), std::nullopt},
    {"lowercase_bm", Bytes{'b', 'm', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0},
     messages::kInvalidBitmap},
};

class BitmapLoading : public ::testing::TestWithParam<LoadCase> {};

// From a file, whole or on use, and from the same bytes in memory alike.
TEST_P(BitmapLoading, AcceptsOrRefusesWithTheMessage) {
  const LoadCase& c = GetParam();
  const test::TempDir dir;
  test::writeFile(dir / "f.bmp", c.file);
  // holdsContent tells whether a loader keeps the bytes after the file header in content(); the
  // on-use loader keeps none.
  struct Loader {
    const char* how;
    std::function<Bitmap()> load;
    bool holdsContent;
  };
  const Loader loaders[] = {
      {"whole", [&] { return Bitmap::loadFromFile(dir.path(), "f.bmp"); }, true},
      {"on use", [&] { return Bitmap::loadFromFile(dir.path(), "f.bmp", Loading::OnUse); }, false},
      {"bytes", [&] { return Bitmap::loadFromBytes(c.file, "f.bmp"); }, true},
  };
  for (const Loader& loader : loaders) {
    SCOPED_TRACE(loader.how);
    // A refused file must fail with the same message from every loader.
    if (c.error) {
      EXPECT_ERROR((void)loader.load(), std::string(*c.error));
      continue;
    }
    const Bitmap bitmap = loader.load();
    // Only a zero-length file gives an empty bitmap; a file cut short after its header size is not
    // empty, though its size is 0 by 0.
    EXPECT_EQ(bitmap.empty(), c.file.empty());
    EXPECT_EQ(bitmap.name(), "f.bmp");
    EXPECT_EQ(bitmap.width(), c.width);
    EXPECT_EQ(bitmap.height(), c.height);
    // Content is the file less its 14-byte header, e.g. the 18 bytes of header_size_40_alone give
    // 4; the on-use loader and an empty file give none.
    EXPECT_EQ(bitmap.content().size(),
              !loader.holdsContent || c.file.empty() ? 0 : c.file.size() - 14);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BitmapLoading, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// make turns the path into something that cannot be opened as a picture, or leaves nothing there.
struct UnopenableCase {
  const char* name;
  std::function<void(const fs::path& file)> make;
};
void PrintTo(const UnopenableCase& c, std::ostream* os) { *os << c.name; }

const UnopenableCase kUnopenableCases[] = {
    {"missing", [](const fs::path&) {}},
    {"directory", [](const fs::path& file) { fs::create_directory(file); }},
    // Opening a pipe for reading would wait for a writer forever.
    {"named_pipe", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
    {"without_read_permission",
     [](const fs::path& file) {
       // A valid picture is written first, so that only the missing permission makes the open
       // fail.
       test::writeFile(file, test::makeBmp24(1, 1, [](int, int) { return 0u; }));
       fs::permissions(file, fs::perms::none);
     }},
};

class UnopenableFiles : public ::testing::TestWithParam<UnopenableCase> {};

TEST_P(UnopenableFiles, FailNamingTheBareName) {
  const UnopenableCase& c = GetParam();
  // root reads the file despite its permissions, so that case cannot fail there and is skipped.
  if (std::string(c.name) == "without_read_permission" && ::geteuid() == 0) {
    GTEST_SKIP() << "root reads files without read permission";
  }
  const test::TempDir dir;
  c.make(dir / "pic.bmp");
  // The message names the file as it was passed in, not its full path in the directory.
  EXPECT_ERROR((void)Bitmap::loadFromFile(dir.path(), "pic.bmp"),
               messages::cannotOpenFile("pic.bmp"));
  EXPECT_ERROR((void)Bitmap::loadFromFile(dir.path(), "pic.bmp", Loading::OnUse),
               messages::cannotOpenFile("pic.bmp"));
}

INSTANTIATE_TEST_SUITE_P(Files, UnopenableFiles, ::testing::ValuesIn(kUnopenableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A whole load must decode from the bytes it read, however the file is rewritten or removed
// afterward.
TEST(BitmapLoad, KeepsTheContentReadWhenLoaded) {
  const test::TempDir dir;
  const auto red = [](int, int) { return 0xFF0000u; };
  test::writeBmp24(dir / "a.bmp", 3, 2, red);
  const Bitmap bitmap = Bitmap::loadFromFile(dir.path(), "a.bmp");

  // Now a 5 by 5 blue picture; a decode that read the file again would give 25 blue pixels instead
  // of 6 red ones.
  test::writeSolidBmp(dir / "a.bmp", 5, 5, 0x0000FF);
  DeviceBitmap out;
  bitmap.decodeInto(out);
  EXPECT_EQ(out.pixels, std::vector<std::uint32_t>(6, 0xFF0000));

  fs::remove(dir / "a.bmp");
  bitmap.decodeInto(out);
  EXPECT_EQ(out.pixels, std::vector<std::uint32_t>(6, 0xFF0000));
  EXPECT_EQ(bitmap.width(), 3);
  EXPECT_EQ(bitmap.height(), 2);
}

TEST(BitmapLoad, OnUseReadsTheFileAtEachDecodingAndDecodesAsWhole) {
  const test::TempDir dir;
  // Every pixel gets its own colour, e.g. (1, 1) gives 0x030507 * 8 = 0x182838, so rows decoded
  // out of place would show.
  const Bytes file = test::makeBmp24(7, 5, [](int x, int y) { return 0x030507u * (x + 7 * y); });
  test::writeFile(dir / "a.bmp", file);
  const Bitmap onUse = Bitmap::loadFromFile(dir.path(), "a.bmp", Loading::OnUse);
  DeviceBitmap fromFile, fromMemory;
  onUse.decodeInto(fromFile);
  Bitmap::loadFromBytes(file, "a.bmp").decodeInto(fromMemory);
  EXPECT_EQ(fromFile.pixels, fromMemory.pixels);
  EXPECT_EQ(fromFile.width, 7);
  // Again, into a buffer of the caller's that held a larger file before.
  ReadBuffer buffer;
  // Decoding this 40 by 40 picture first leaves the buffer larger than a.bmp, so a decode of a.bmp
  // that used the buffer's whole size rather than the file's would differ.
  test::writeFile(dir / "big.bmp", test::makeBmp24(40, 40, [](int, int) { return 0u; }));
  Bitmap::loadFromFile(dir.path(), "big.bmp", Loading::OnUse).decodeInto(fromFile, buffer);
  onUse.decodeInto(fromFile, buffer);
  EXPECT_EQ(fromFile.pixels, fromMemory.pixels);
}

// A picture loaded on use is the file as it was checked, or nothing.
TEST(BitmapLoad, OnUseRefusesAFileChangedOrGoneSinceItWasLoaded) {
  // Each change that leaves a file at the path gives this message; removing the file or making it
  // a directory gives the open failure instead.
  const std::string changed = "Could not decode picture a.bmp: the file changed after it was added";
  const auto blue = [](int, int) { return 0x0000FFu; };
  struct Change {
    const char* name;
    std::function<void(const fs::path& file)> make;
    std::string error;
  };
  const Change changes[] = {
      {"rewritten_larger", [&](const fs::path& f) { test::writeBmp24(f, 4, 4, blue); }, changed},
      {"cut_short", [&](const fs::path& f) { fs::resize_file(f, 20); }, changed},
      {"same_size_touched_later",
       [&](const fs::path& f) {
         test::writeBmp24(f, 3, 2, blue);
         // Same size and layout, with the write time moved 5 seconds on, so the size alone cannot
         // show the change.
         const auto later = fs::last_write_time(f) + std::chrono::seconds(5);
         fs::last_write_time(f, later);
       },
       changed},
      {"replaced_by_another_file",
       [&](const fs::path& f) {
         // The rename puts a different file of the same size at the same path.
         test::writeBmp24(f.parent_path() / "other.bmp", 3, 2, blue);
         fs::rename(f.parent_path() / "other.bmp", f);
       },
       changed},
      {"removed", [](const fs::path& f) { fs::remove(f); }, messages::cannotOpenFile("a.bmp")},
      {"made_a_directory",
       [](const fs::path& f) {
         fs::remove(f);
         fs::create_directory(f);
       },
       messages::cannotOpenFile("a.bmp")},
  };
  // Each change gets a fresh directory and a freshly loaded bitmap, so no change sees another's
  // file.
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const test::TempDir dir;
    test::writeBmp24(dir / "a.bmp", 3, 2, [](int, int) { return 0xFF0000u; });
    const Bitmap bitmap = Bitmap::loadFromFile(dir.path(), "a.bmp", Loading::OnUse);
    change.make(dir / "a.bmp");
    DeviceBitmap out;
    EXPECT_ERROR(bitmap.decodeInto(out), change.error);
  }
}

// Copying a Bitmap must not copy its bytes: both copies point to the same content.
TEST(BitmapLoad, CopiesShareTheContent) {
  const Bytes file = test::makeBmp24(3, 2, [](int x, int y) { return 0x010101u * (x + 3 * y); });
  const Bitmap original = Bitmap::loadFromBytes(file, "a.bmp");
  const Bitmap copy = original;  // NOLINT(performance-unnecessary-copy-initialization)
  EXPECT_EQ(copy.content().data(), original.content().data());
  EXPECT_EQ(copy.name(), "a.bmp");
  // The content is what follows the file header, byte for byte.
  EXPECT_TRUE(
      std::equal(copy.content().begin(), copy.content().end(), file.begin() + 14, file.end()));
}

}  // namespace
}  // namespace quintorel
