// The composition list's operations: adding, removing, showing and the frame-count text.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "composition/directory_file_list.h"
#include "composition/entry_list.h"
#include "composition/file_listing.h"
#include "composition/move_entry.h"
#include "composition/operations.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/composition_checks.h"
#include "tests/support/expect_error.h"
#include "tests/support/temp_dir.h"

namespace quintorel {
namespace {

using test::names;
using test::TempDir;

struct RecordingPreview final : Preview {
  Bitmap picture;
  bool stretch = false;
  void setPicture(const Bitmap& p) override { picture = p; }
  void setStretch(bool s) override { stretch = s; }
};

// The count text is the word followed straight by the decimal number, with no space or colon. The
// initial text, shown before any count has been written, ends instead in a full-width space and
// colon, and a failed addAll is expected to leave exactly that text in place.
TEST(FrameCountText, IsTheWordAndTheCountWithoutSpaceOrColon) {
  EXPECT_EQ(frameCountText(0), "フレーム数0");
  EXPECT_EQ(frameCountText(12), "フレーム数12");
  EXPECT_EQ(frameCountText(10000), "フレーム数10000");
  EXPECT_STREQ(kInitialFrameCountText, "フレーム数　：");
}

// Each case names the files to create, each holding one byte, in an empty directory, and the exact
// order listFileNames must return them in.
struct ListingCase {
  const char* name;
  std::vector<std::string> files;
  std::vector<std::string> expected;
};

class FileListing : public testing::TestWithParam<ListingCase> {};

// Comparison is by character with case ignored, so "frame10.bmp" sorts before "frame2.bmp". Names
// that differ only in case still come back in one fixed order; here "A.bmp" precedes "a.bmp". A
// name starting with a dot is not listed.
TEST_P(FileListing, ListsFilesInCaseInsensitiveCharacterOrder) {
  TempDir dir;
  for (const std::string& f : GetParam().files) test::writeFile(dir / f, std::string("x"));
  EXPECT_EQ(listFileNames(dir.path()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileListing,
    testing::Values(ListingCase{"letter_case_ignored",
                                {"b.bmp", "A.bmp", "c.bmp"},
                                {"A.bmp", "b.bmp", "c.bmp"}},
                    ListingCase{"characters_not_numbers",
                                {"frame2.bmp", "frame10.bmp", "frame1.bmp"},
                                {"frame1.bmp", "frame10.bmp", "frame2.bmp"}},
                    ListingCase{"hidden_files_left_out", {".hidden.bmp", "a.bmp"}, {"a.bmp"}},
                    ListingCase{"names_equal_but_for_case_in_a_fixed_order",
                                {"a.bmp", "A.bmp"},
                                {"A.bmp", "a.bmp"}},
                    ListingCase{"empty_directory", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Only regular files and links that resolve to a regular file are listed. The directory named like
// a picture, the dangling link and the FIFO are all left out. The mkfifo result is asserted so the
// test cannot pass without the special file existing.
TEST(FileListing, LeavesOutDirectoriesAndSpecialFilesButFollowsLinksToFiles) {
  TempDir dir;
  test::writeFile(dir / "a.bmp", std::string("x"));
  std::filesystem::create_directory(dir / "sub.bmp");
  std::filesystem::create_symlink(dir / "a.bmp", dir / "link.bmp");
  std::filesystem::create_symlink(dir / "missing", dir / "dangling.bmp");
  ASSERT_EQ(mkfifo((dir / "pipe.bmp").c_str(), 0600), 0);
  EXPECT_EQ(listFileNames(dir.path()), (std::vector<std::string>{"a.bmp", "link.bmp"}));
}

// The message joins the directory's full path with the system's reason text for a missing entry.
TEST(FileListing, AnUnreadableDirectoryIsAnErrorNamingIt) {
  TempDir dir;
  const auto missing = dir / "gone";
  EXPECT_ERROR(listFileNames(missing),
               "Could not read directory " + missing.string() + ": No such file or directory");
}

// Three 4 x 3 solid pictures are created in an order unlike the listing order, so the tests can
// tell the sorted listing apart from creation order.
class AddAll : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"c.bmp", "A.bmp", "b.bmp"}) {
      test::writeSolidBmp(dir / name, 4, 3, 0x112233);
    }
  }
  TempDir dir;
  EntryList list;
  test::RecordingStatus status;
};

// The width check shows that the picture itself is loaded when the entry is added, not just its
// name.
TEST_F(AddAll, AppendsEveryListedFileInListOrderAndCounts) {
  addAll(DirectoryFileList(dir.path()), list, status);
  EXPECT_EQ(names(list), (std::vector<std::string>{"A.bmp", "b.bmp", "c.bmp"}));
  EXPECT_EQ(status.text, "フレーム数3");
  EXPECT_EQ(list.object(0).width(), 4);
}

// A second run does not skip files already in the list, and the count text gives the total over
// both runs.
TEST_F(AddAll, TwiceAppendsEveryFileAgainAfterTheFirstRun) {
  const DirectoryFileList files(dir.path());
  addAll(files, list, status);
  addAll(files, list, status);
  EXPECT_EQ(names(list),
            (std::vector<std::string>{"A.bmp", "b.bmp", "c.bmp", "A.bmp", "b.bmp", "c.bmp"}));
  EXPECT_EQ(status.text, "フレーム数6");
}

// The directory holds only a subdirectory, so nothing is listed, yet the status is still rewritten
// to the zero count.
TEST_F(AddAll, OnADirectoryWithoutFilesAppendsNothingButRefreshes) {
  TempDir empty;
  std::filesystem::create_directory(empty / "sub");
  addAll(DirectoryFileList(empty.path()), list, status);
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(status.text, "フレーム数0");
}

// Cancels once `after` files have been added, and records what it was told.
struct CancellingProgress final : WorkProgress {
  explicit CancellingProgress(int after) : after(after) {}
  // Each step is kept as "done/total" text, which makes the expected sequences easy to compare.
  void advanced(WorkStage stage, int done, int total) override {
    EXPECT_EQ(stage, WorkStage::Adding);
    steps.push_back(std::to_string(done) + "/" + std::to_string(total));
  }
  // This reads the number of recorded steps, so with `after` 0 it is true before any file is
  // added, and with `after` 2 it turns true right after the second step.
  bool cancelled() const override { return static_cast<int>(steps.size()) >= after; }
  int after;
  std::vector<std::string> steps;
};

// Cancellation is seen after the second file has been added, so "c.bmp" is never added. Entries
// already appended stay in the list, and the count text shows the two that were kept.
TEST_F(AddAll, TellsEachFileAndWhenCancelledKeepsWhatItAddedAndCounts) {
  CancellingProgress progress(2);
  addAll(DirectoryFileList(dir.path()), list, status, {}, &progress);
  EXPECT_EQ(progress.steps, (std::vector<std::string>{"1/3", "2/3"}));
  EXPECT_EQ(names(list), (std::vector<std::string>{"A.bmp", "b.bmp"}));
  EXPECT_EQ(status.text, "フレーム数2");
}

// Index 0 of the sorted listing is "A.bmp". Because cancellation is already requested, addOne
// appends nothing and reports no step.
TEST_F(AddAll, AddOneCancelledWhileItsPictureLoadsAppendsNothing) {
  CancellingProgress progress(0);
  DirectoryFileList files(dir.path());
  files.setItemIndex(0);
  addOne(files, list, status, {}, &progress);
  EXPECT_TRUE(names(list).empty());
  EXPECT_TRUE(progress.steps.empty());
}

// The drop holds one file, the directory and single.bmp. The directory now lists four files (A, b,
// c, single) and is expanded in its listing order at its place in the drop, giving 1 + 4 + 1 = 6
// steps. The total is 6 from the first step onward. When cancelled at 3, "c.bmp" and the
// directory's first two files are kept.
TEST_F(AddAll, ADropCountsAllItsFilesTogetherAndStopsWhenCancelled) {
  test::writeSolidBmp(dir / "single.bmp", 4, 3, 0);
  const std::vector<std::filesystem::path> drop{dir / "c.bmp", dir.path(), dir / "single.bmp"};
  CancellingProgress all(99);
  addPaths(drop, list, status, {}, &all);
  EXPECT_EQ(all.steps, (std::vector<std::string>{"1/6", "2/6", "3/6", "4/6", "5/6", "6/6"}));
  EXPECT_EQ(status.text, "フレーム数6");
  // Replacing the list empties it, so the second run's names are compared on their own. The same
  // status object is reused.
  list = EntryList();
  CancellingProgress cancelled(3);
  addPaths(drop, list, status, {}, &cancelled);
  EXPECT_EQ(names(list), (std::vector<std::string>{"c.bmp", "A.bmp", "b.bmp"}));
  EXPECT_EQ(status.text, "フレーム数3");
}

// "b.txt" sorts between the two pictures. addAll throws the invalid-bitmap message there: it keeps
// "a.bmp", never reaches "c.bmp", and does not write a count. The count appears only when
// showCurrent later refreshes the status.
TEST(AddAllFailure, StopsAtTheFirstBadFileKeepingWhatCameBeforeAndTheOldCount) {
  TempDir dir;
  test::writeSolidBmp(dir / "a.bmp", 2, 2, 0);
  test::writeFile(dir / "b.txt", std::string("plain text, not a picture at all"));
  test::writeSolidBmp(dir / "c.bmp", 2, 2, 0);
  EntryList list;
  test::RecordingStatus status;
  EXPECT_ERROR(addAll(DirectoryFileList(dir.path()), list, status),
               std::string(messages::kInvalidBitmap));
  EXPECT_EQ(names(list), std::vector<std::string>{"a.bmp"});
  EXPECT_EQ(status.text, "フレーム数　：");
  list.select(0);
  RecordingPreview preview;
  showCurrent(list, preview, status);
  EXPECT_EQ(status.text, "フレーム数1");
}

// The file is listed and then deleted before it is added, so opening it fails. The message carries
// the bare name rather than the directory path.
TEST(AddAllFailure, AFileThatVanishedSinceListingIsNamedBare) {
  TempDir dir;
  test::writeSolidBmp(dir / "a.bmp", 2, 2, 0);
  const DirectoryFileList files(dir.path());
  std::filesystem::remove(dir / "a.bmp");
  EntryList list;
  test::RecordingStatus status;
  EXPECT_ERROR(addAll(files, list, status), messages::cannotOpenFile("a.bmp"));
  EXPECT_EQ(list.count(), 0);
}

// A list constructed with 1 takes "a.bmp" and then refuses "b.bmp" with the cannot-insert-line
// message, and addAll passes that message on.
TEST(AddAllFailure, AListThatRefusesAnItemStopsWithItsMessage) {
  TempDir dir;
  for (const char* name : {"a.bmp", "b.bmp"}) test::writeSolidBmp(dir / name, 2, 2, 0);
  EntryList list(1);
  test::RecordingStatus status;
  EXPECT_ERROR(addAll(DirectoryFileList(dir.path()), list, status),
               std::string(messages::kCannotInsertLine));
  EXPECT_EQ(names(list), std::vector<std::string>{"a.bmp"});
}

// In the sorted listing, index 0 is "empty.bmp" and index 1 is "x.bmp". Each addOne call appends
// the current item again, repeats included. A zero-length file becomes an empty picture rather
// than an error.
TEST(AddOne, AppendsTheCurrentFileEachTimeAndAZeroLengthFileAsAnEmptyPicture) {
  TempDir dir;
  test::writeFile(dir / "empty.bmp", std::string());
  test::writeSolidBmp(dir / "x.bmp", 2, 2, 0);
  DirectoryFileList files(dir.path());
  EntryList list;
  test::RecordingStatus status;
  files.setItemIndex(1);
  addOne(files, list, status);
  addOne(files, list, status);
  files.setItemIndex(0);
  addOne(files, list, status);
  EXPECT_EQ(names(list), (std::vector<std::string>{"x.bmp", "x.bmp", "empty.bmp"}));
  EXPECT_TRUE(list.object(2).empty());
  EXPECT_EQ(status.text, "フレーム数3");
}

// A newly built DirectoryFileList has no current item. addOne throws the list-index error before
// touching the list or writing the status.
TEST(AddOne, WithoutACurrentItemIsTheListIndexError) {
  TempDir dir;
  test::writeSolidBmp(dir / "x.bmp", 2, 2, 0);
  EntryList list;
  test::RecordingStatus status;
  EXPECT_ERROR(addOne(DirectoryFileList(dir.path()), list, status),
               std::string(messages::kListIndex));
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(status.writes, 0);
}

// Entry k is "f<k>.bmp", made k + 1 pixels wide and 1 high, so a picture's width shows which file
// it came from.
class FiveEntries : public testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 5; ++i) {
      const std::string name = "f" + std::to_string(i) + ".bmp";
      test::writeSolidBmp(dir / name, 1 + i, 1, 0);
      list.append(name, Bitmap::loadFromFile(dir.path(), name));
    }
  }
  TempDir dir;
  EntryList list;
  test::RecordingStatus status;
  RecordingPreview preview;
};

// After removal nothing is selected. The preview is not touched by removeSelected, so it still
// holds the removed 3-pixel-wide picture.
TEST_F(FiveEntries, RemovingTheSelectedThirdKeepsTheOthersInOrderAndThePreview) {
  list.select(2);
  showCurrent(list, preview, status);
  removeSelected(list, status);
  EXPECT_EQ(names(list), (std::vector<std::string>{"f0.bmp", "f1.bmp", "f3.bmp", "f4.bmp"}));
  EXPECT_EQ(status.text, "フレーム数4");
  EXPECT_EQ(list.itemIndex(), -1);
  EXPECT_EQ(preview.picture.width(), 3);  // the removed entry's picture stays shown
}

// With no selection, removeSelected removes nothing but still writes the count.
TEST_F(FiveEntries, RemovingWithNothingSelectedChangesNothingButRefreshes) {
  removeSelected(list, status);
  EXPECT_EQ(list.count(), 5);
  EXPECT_EQ(status.text, "フレーム数5");
}

// Removing from the last index downward keeps every select valid. The last picture shown is f0,
// which is 1 pixel wide.
TEST_F(FiveEntries, RemovingEveryEntryLeavesTheLastShownPicture) {
  for (int i = 4; i >= 0; --i) {
    list.select(i);
    showCurrent(list, preview, status);
    removeSelected(list, status);
  }
  EXPECT_EQ(status.text, "フレーム数0");
  EXPECT_EQ(preview.picture.width(), 1);
}

// With nothing selected, showCurrent throws the list-index error, leaves the preview empty and
// writes no status.
TEST_F(FiveEntries, ShowCurrentWithoutACurrentEntryFailsAndChangesNothing) {
  EXPECT_ERROR(showCurrent(list, preview, status), std::string(messages::kListIndex));
  EXPECT_TRUE(preview.picture.empty());
  EXPECT_EQ(status.writes, 0);
}

// Equal data pointers show that the preview shares the entry's pixel content instead of holding a
// separate copy. fitToBox only sets the stretch flag and never writes the status, so the single
// write comes from showCurrent.
TEST_F(FiveEntries, ShowCurrentSharesThePictureAndFitSetsTheStretch) {
  list.select(4);
  showCurrent(list, preview, status);
  EXPECT_EQ(preview.picture.content().data(), list.object(4).content().data());
  EXPECT_EQ(status.text, "フレーム数5");
  fitToBox(true, preview);
  EXPECT_TRUE(preview.stretch);
  fitToBox(false, preview);
  EXPECT_FALSE(preview.stretch);
  EXPECT_EQ(status.writes, 1);
}

// An offset of 1 moves the entry one place down and -1 one place up. The case also gives the
// expected order and the selected index afterwards.
struct MoveCase {
  const char* name;
  int selected;  // -1 for none
  int offset;
  std::vector<std::string> order;
  int selectedAfter;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MoveSelected : public FiveEntries, public testing::WithParamInterface<MoveCase> {};

// The character at index 1 of each name is the digit k. A move past either end leaves the order
// and selection as they were, but the status is still refreshed.
TEST_P(MoveSelected, MovesTheEntryWithItsPictureAndSelectionAndRefreshes) {
  const MoveCase& c = GetParam();
  list.select(c.selected);
  moveSelected(list, c.offset, status);
  EXPECT_EQ(names(list), c.order);
  EXPECT_EQ(list.itemIndex(), c.selectedAfter);
  EXPECT_EQ(status.text, "フレーム数5");
  for (int i = 0; i < list.count(); ++i) {
    // f<k>.bmp was made k + 1 pixels wide: each picture stays with its name.
    EXPECT_EQ(list.object(i).width(), list.text(i)[1] - '0' + 1) << list.text(i);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveSelected,
    testing::Values(
        MoveCase{"second_down", 1, 1, {"f0.bmp", "f2.bmp", "f1.bmp", "f3.bmp", "f4.bmp"}, 2},
        MoveCase{"fourth_up", 3, -1, {"f0.bmp", "f1.bmp", "f3.bmp", "f2.bmp", "f4.bmp"}, 2},
        MoveCase{"last_down_stays", 4, 1, {"f0.bmp", "f1.bmp", "f2.bmp", "f3.bmp", "f4.bmp"}, 4},
        MoveCase{"first_up_stays", 0, -1, {"f0.bmp", "f1.bmp", "f2.bmp", "f3.bmp", "f4.bmp"}, 0},
        MoveCase{
            "nothing_selected", -1, 1, {"f0.bmp", "f1.bmp", "f2.bmp", "f3.bmp", "f4.bmp"}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The cases run in sequence on the same changing list, and the selection follows its entry. For
// example, in "a b c d" with "c" selected, moving index 0 to 3 gives "b c d a", so the selection
// becomes 1. On four entries, index 4 or -1 is the list-index error.
TEST(EntryList, MovingKeepsTheSelectionOnItsEntry) {
  TempDir dir;
  EntryList list;
  for (const char* name : {"a", "b", "c", "d"}) {
    test::writeSolidBmp(dir / name, 1, 1, 0);
    list.append(name, Bitmap::loadFromFile(dir.path(), name));
  }
  const struct {
    int selected, from, to, after;
  } cases[] = {{2, 0, 3, 1}, {1, 3, 0, 2}, {0, 1, 3, 0}, {3, 0, 1, 3}};
  for (const auto& c : cases) {
    list.select(c.selected);
    const std::string chosen = list.text(c.selected);
    list.move(c.from, c.to);
    EXPECT_EQ(list.itemIndex(), c.after);
    EXPECT_EQ(list.text(c.after), chosen);
  }
  EXPECT_ERROR(list.move(0, 4), std::string(messages::kListIndex));
  EXPECT_ERROR(list.move(-1, 0), std::string(messages::kListIndex));
}

// On an empty list, -1, 0 and 1 are all outside it.
TEST(EntryList, AsksOutsideTheListAreTheListIndexError) {
  EntryList list;
  for (int index : {-1, 0, 1}) {
    EXPECT_ERROR(list.text(index), std::string(messages::kListIndex));
    EXPECT_ERROR(list.object(index), std::string(messages::kListIndex));
  }
}

}  // namespace
}  // namespace quintorel
