// What becomes of the target and of the files beside it as a clip is finished: a cancel at
// each finishing step, a target the user may not write, targets written in place, and the
// leftovers of writers that never finished.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/avi_file.h"
#include "platform/cancelled.h"
#include "tests/support/avi_clip.h"
#include "tests/support/clip_probe.h"
#include "tests/support/expect_error.h"
#include "tests/support/fake_file_ops.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace quintorel {
namespace {

namespace fs = std::filesystem;
using test::ClipShape;
using test::FakeFileOps;
using test::FileCall;
using test::TempDir;

const ClipShape kClip{"three frames of 64x48 at 25", 64, 48, 3, 25};
const std::string kOld = "an older clip, to be kept";

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

struct stat statusOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status;
}

// Writes every frame of kClip into `avi`, leaving only finish() to be called.
void writeFrames(AviFile& avi) {
  avi.createStream(test::clipStreamInfo(kClip));
  avi.setFormat(test::clipFormat(kClip.width, kClip.height));
  for (int i = 0; i < kClip.frames; ++i) {
    avi.write(i, test::clipFrame(kClip.width, kClip.height, i), AVIIF_KEYFRAME);
  }
}

// When a cancel comes after the last frame: as a step is about to begin, or while a system
// call of the finish takes its time.
struct CancelMoment {
  const char* label;
  std::optional<FinishStep> atStep;  // refused as it is about to begin
  std::optional<FileCall> during;    // arrives while this call runs
};

void PrintTo(const CancelMoment& c, std::ostream* os) { *os << c.label; }

class CancelWhileFinishing : public testing::TestWithParam<CancelMoment> {};

TEST_P(CancelWhileFinishing, LeavesTheOldTargetByteForByteAndNoTemporaryFile) {
  const CancelMoment& moment = GetParam();
  TempDir dir;
  const fs::path target = dir / "clip.avi";
  test::writeFile(target, kOld);
  FakeFileOps ops;
  bool cancelled = false;
  bool framesWritten = false;
  ops.afterCall = [&](FileCall call) {
    if (framesWritten && moment.during == call) cancelled = true;
  };
  AviFileOptions options;
  options.ops = &ops;
  options.mayGoOn = [&](FinishStep step) {
    if (moment.atStep == step) cancelled = true;
    return !cancelled;
  };
  AviFile avi = AviFile::open(target, options);
  writeFrames(avi);
  framesWritten = true;
  EXPECT_THROW(avi.finish(), Cancelled);
  EXPECT_EQ(test::readFile(target), bytesOf(kOld));
  EXPECT_EQ(test::filesIn(dir.path()), std::vector<std::string>{"clip.avi"});
  EXPECT_TRUE(ops.openDescriptors().empty());
  EXPECT_EQ(ops.calls(FileCall::Rename), 0);
}

const CancelMoment kCancelMoments[] = {
    {"before_the_index", FinishStep::Index, {}},
    {"while_the_index_is_written", {}, FileCall::Write},
    {"before_the_flush", FinishStep::Flush, {}},
    {"before_the_sync", FinishStep::Sync, {}},
    {"during_the_fsync", {}, FileCall::Fsync},
    {"during_the_close", {}, FileCall::Close},
    {"just_before_the_rename", FinishStep::Replace, {}},
};

INSTANTIATE_TEST_SUITE_P(Steps, CancelWhileFinishing, testing::ValuesIn(kCancelMoments),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(CancelWhileFinishing, ACancelAfterTheRenameLeavesTheClipComplete) {
  TempDir dir;
  const fs::path target = dir / "clip.avi";
  test::writeFile(target, kOld);
  FakeFileOps ops;
  bool cancelled = false;
  ops.afterCall = [&](FileCall call) { cancelled = cancelled || call == FileCall::Rename; };
  AviFileOptions options;
  options.ops = &ops;
  options.mayGoOn = [&](FinishStep) { return !cancelled; };
  AviFile avi = AviFile::open(target, options);
  writeFrames(avi);
  avi.finish();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(test::probeStream(target).frames, kClip.frames);
  EXPECT_EQ(test::filesIn(dir.path()), std::vector<std::string>{"clip.avi"});
}

// The folder `out` inside `dir`, which the user the test body runs as may write to.
fs::path openFolder(const TempDir& dir) {
  const fs::path out = dir / "out";
  fs::create_directory(out);
  fs::permissions(out, fs::perms::all);
  return out;
}

TEST(ProtectedTarget, AReadOnlyTargetIsRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  const fs::path out = openFolder(dir);
  const fs::path target = out / "clip.avi";
  test::writeFile(target, kOld);
  // As root the file stays root's, and the body runs as nobody.
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string error = test::asUnprivileged(
      dir.path(), [&] { return test::errorFrom([&] { (void)AviFile::open(target); }); });
  EXPECT_EQ(error, "Could not create file " + target.string() + ": Permission denied");
  EXPECT_EQ(test::readFile(target), bytesOf(kOld));
  EXPECT_EQ(test::filesIn(out), std::vector<std::string>{"clip.avi"});
}

TEST(ProtectedTarget, AWritableTargetInAReadOnlyFolderIsWrittenInPlace) {
  TempDir dir;
  const fs::path out = dir / "out";
  fs::create_directory(out);
  const fs::path target = out / "clip.avi";
  test::writeFile(target, kOld);
  ::chmod(target.c_str(), 0646);
  // The body's user may write the file (as root: nobody, through the others' bits) but not
  // the folder.
  fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const struct stat before = statusOf(target);
  const std::string error = test::asUnprivileged(
      dir.path(), [&] { return test::errorFrom([&] { test::writeClip(target, kClip); }); });
  EXPECT_EQ(error, "(no error)");
  const struct stat after = statusOf(target);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(test::probeStream(target).frames, kClip.frames);
  EXPECT_EQ(test::filesIn(out), std::vector<std::string>{"clip.avi"});
  fs::permissions(out, fs::perms::owner_all);
}

TEST(ProtectedTarget, AHardLinkedTargetKeepsItsLinksAndPermissions) {
  TempDir dir;
  const fs::path target = dir / "clip.avi";
  test::writeFile(target, kOld);
  ::chmod(target.c_str(), 0604);
  fs::create_hard_link(target, dir / "also.avi");
  test::writeClip(target, kClip);
  const struct stat status = statusOf(target);
  EXPECT_EQ(status.st_nlink, 2u);
  EXPECT_EQ(status.st_ino, statusOf(dir / "also.avi").st_ino);
  EXPECT_EQ(status.st_mode & 07777, 0604u);
  EXPECT_EQ(test::probeStream(dir / "also.avi").frames, kClip.frames);
}

TEST(ProtectedTarget, AnotherUsersTargetKeepsItsOwner) {
  TempDir dir;
  const fs::path out = openFolder(dir);
  const fs::path target = out / "clip.avi";
  test::writeFile(target, kOld);
  ::chmod(target.c_str(), 0666);
  // As root the file is given to nobody and root writes it; otherwise the file is the
  // user's and nobody cannot be switched to, so the test asks for root.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give the old clip to another user";
  ASSERT_EQ(::chown(target.c_str(), test::kNobody, test::kNobody), 0);
  test::writeClip(target, kClip);
  const struct stat status = statusOf(target);
  EXPECT_EQ(status.st_uid, test::kNobody);
  EXPECT_EQ(status.st_gid, test::kNobody);
  EXPECT_EQ(status.st_mode & 07777, 0666u);
  EXPECT_EQ(test::probeStream(target).frames, kClip.frames);
}

// A leftover temporary file of the writer's, its age set back by `age`.
void leave(const fs::path& path, std::chrono::hours age) {
  test::writeFile(path, "left over");
  fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

TEST(Leftovers, StaleUnheldTemporaryFilesOfOursAreRemovedByTheNextWriter) {
  TempDir dir;
  const std::chrono::hours old{25};
  leave(dir / ".clip.avi.quintorel-Ab12Cd.tmp", old);   // stale: removed
  leave(dir / ".other.avi.quintorel-Zz99zz.tmp", old);  // stale, another clip's: removed
  leave(dir / ".clip.avi.quintorel-Fresh1.tmp", std::chrono::hours{1});  // too young
  leave(dir / ".clip.avi.quintorel-Held12.tmp", old);                    // held by a writer
  leave(dir / ".clip.avi.Ab12Cd.tmp", old);                              // not a name of ours
  leave(dir / "clip.avi.quintorel-Ab12Cd.tmp", old);                     // not hidden: not ours
  const int held = ::open((dir / ".clip.avi.quintorel-Held12.tmp").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  test::writeClip(dir / "clip.avi", kClip);
  ::close(held);
  EXPECT_EQ(test::filesIn(dir.path()),
            (std::vector<std::string>{".clip.avi.Ab12Cd.tmp", ".clip.avi.quintorel-Fresh1.tmp",
                                      ".clip.avi.quintorel-Held12.tmp", "clip.avi",
                                      "clip.avi.quintorel-Ab12Cd.tmp"}));
}

}  // namespace
}  // namespace quintorel
