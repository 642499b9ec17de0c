// Failing each system call under the AVI writer in turn, and filling a real small file system:
// the message shown, nothing left beside the target, an existing clip kept byte for byte,
// every descriptor closed.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "composition/entry_list.h"
#include "platform/messages.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/clip_probe.h"
#include "tests/support/expect_error.h"
#include "tests/support/fake_file_ops.h"
#include "tests/support/temp_dir.h"
#include "video/create_video.h"

namespace quintorel {
namespace {

using test::FakeFileOps;
using test::FileCall;
using test::FileFault;
using test::TempDir;

const char* callName(FileCall call) {
  switch (call) {
    case FileCall::Open: return "open";
    case FileCall::Write: return "write";
    case FileCall::Fsync: return "fsync";
    case FileCall::Writeback: return "writeback";
    case FileCall::Close: return "close";
    case FileCall::Rename: return "rename";
  }
  return "?";
}

class FrameCounter final : public WorkProgress {
 public:
  void advanced(WorkStage stage, int done, int) override {
    if (stage == WorkStage::Writing) written_ = done;
  }
  int written_ = 0;
};

struct ClipCase {
  const char* name;
  int frames, width, height;
  std::uint64_t riffLimit;  // 0 for the writer's own
  bool manyParts;           // the clip must come out as OpenDML, several RIFF parts
};

// Names the case in test names and failure messages.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

// 64 x 48 frames gather in the writer's buffer and reach the file only when it is finished;
// 160 x 120 frames are written one by one; a small RIFF limit splits the clip into AVIX parts
// with their own indexes.
const ClipCase kClips[] = {
    {"three_buffered_frames_64x48", 3, 64, 48, 0, false},
    {"three_direct_frames_160x120", 3, 160, 120, 0, false},
    {"opendml_one_frame_a_part", 3, 160, 120, 30000, true},
};

const std::string kOldClip = "an older clip, to be kept";

class FaultInjection : public testing::TestWithParam<ClipCase> {
 public:
  void SetUp() override {
    const ClipCase& clip = GetParam();
    for (int i = 0; i < clip.frames; ++i) {
      const std::string name = "f" + std::to_string(i) + ".bmp";
      test::writeBmp24(pictures / name, clip.width, clip.height, [i](int x, int y) {
        return static_cast<std::uint32_t>((x * 5 + y * 3 + i * 40) % 256 * 0x010101);
      });
      list.append(name, Bitmap::loadFromFile(pictures.path(), name));
    }
  }

  // Creates the clip at out/clip.avi through `ops`; returns the message, or "(no error)".
  std::string create(const TempDir& out, FileOps& ops, FrameCounter& counter) {
    CreationSettings settings;
    settings.progress = &counter;
    settings.file.ops = &ops;
    if (GetParam().riffLimit != 0) settings.file.riffLimit = GetParam().riffLimit;
    return test::errorFrom([&] { createVideo(list, out / "clip.avi", settings); });
  }

  TempDir pictures;
  EntryList list;
};

TEST_P(FaultInjection, EveryFailingCallGivesItsMessageAndLosesNothing) {
  // A run without faults counts the calls and shows the clip is sound.
  std::map<FileCall, int> counts;
  {
    TempDir out;
    FrameCounter counter;
    FakeFileOps ops;
    ASSERT_EQ(create(out, ops, counter), "(no error)");
    for (FileCall call :
         {FileCall::Open, FileCall::Write, FileCall::Fsync, FileCall::Close, FileCall::Rename}) {
      counts[call] = ops.calls(call);
    }
    EXPECT_TRUE(ops.openDescriptors().empty());
    EXPECT_EQ(test::probeStream(out / "clip.avi").frames, GetParam().frames);
    const auto bytes = test::readFile(out / "clip.avi");
    const bool manyParts = std::search(bytes.begin(), bytes.end(), std::begin("AVIX"),
                                       std::end("AVIX") - 1) != bytes.end();
    EXPECT_EQ(manyParts, GetParam().manyParts);
  }
  EXPECT_EQ(counts[FileCall::Open], 1);
  EXPECT_EQ(counts[FileCall::Fsync], 1);
  EXPECT_EQ(counts[FileCall::Close], 1);
  EXPECT_EQ(counts[FileCall::Rename], 1);

  std::vector<FileFault> faults;
  for (int k = 1; k <= counts[FileCall::Write]; ++k) {
    faults.push_back({FileCall::Write, k, ENOSPC});
    faults.push_back({.call = FileCall::Write, .nth = k, .takesNothing = true});
  }
  faults.push_back({FileCall::Open, 1, EACCES});
  faults.push_back({FileCall::Fsync, 1, EIO});
  faults.push_back({FileCall::Close, 1, EIO});
  faults.push_back({FileCall::Rename, 1, EXDEV});
  const std::map<int, std::string> reasons = {{ENOSPC, "No space left on device"},
                                              {EACCES, "Permission denied"},
                                              {EIO, "Input/output error"},
                                              {EXDEV, "Invalid cross-device link"}};

  for (const FileFault& fault : faults) {
    for (const bool existing : {true, false}) {
      SCOPED_TRACE(std::string(callName(fault.call)) + " #" + std::to_string(fault.nth) +
                   (fault.takesNothing ? " taking nothing" : " failing") +
                   (existing ? ", over an existing clip" : ", no clip before"));
      TempDir out;
      const auto target = out / "clip.avi";
      if (existing) test::writeFile(target, kOldClip);
      FrameCounter counter;
      FakeFileOps ops;
      ops.fault = fault;
      // Whether the creation was still writing frames or finishing the file when it failed.
      int framesAtFailure = -1;
      ops.onFault = [&] { framesAtFailure = counter.written_; };
      const std::string message = create(out, ops, counter);
      ASSERT_TRUE(ops.faulted());

      const std::string reason = reasons.at(fault.takesNothing ? ENOSPC : fault.error);
      std::string expected;
      if (fault.call == FileCall::Open) {
        expected = "Could not create file " + target.string() + ": " + reason;
      } else if (fault.call == FileCall::Write && framesAtFailure < GetParam().frames) {
        expected = std::string(messages::kCouldNotAddFrame);
      } else {
        expected = "Could not write file " + target.string() + ": " + reason;
      }
      EXPECT_EQ(message, expected) << "after " << framesAtFailure << " frames";
      EXPECT_TRUE(ops.openDescriptors().empty());
      if (existing) {
        EXPECT_EQ(test::filesIn(out.path()), std::vector<std::string>{"clip.avi"});
        EXPECT_EQ(test::readFile(target),
                  std::vector<std::uint8_t>(kOldClip.begin(), kOldClip.end()));
      } else {
        EXPECT_EQ(test::filesIn(out.path()), std::vector<std::string>{});
      }
    }
  }
}

// Interrupted calls, writes that take only part of what they are given and a temporary name
// already taken are not failures: the clip comes out byte for byte as through the plain calls.
TEST_P(FaultInjection, InterruptedCallsAndShortWritesStillGiveTheSameClip) {
  TempDir plain, flaky;
  FrameCounter counter;
  FakeFileOps system;
  ASSERT_EQ(create(plain, system, counter), "(no error)");
  FakeFileOps ops;
  ops.firstNameTaken = true;
  ops.interruptEveryOther = true;
  ops.writeTakes = [](std::size_t size) { return size > 1 ? size / 2 + 1 : size; };
  ASSERT_EQ(create(flaky, ops, counter), "(no error)");
  EXPECT_TRUE(test::readFile(flaky / "clip.avi") == test::readFile(plain / "clip.avi"));
  EXPECT_EQ(test::filesIn(flaky.path()), std::vector<std::string>{"clip.avi"});
}

INSTANTIATE_TEST_SUITE_P(Clips, FaultInjection, testing::ValuesIn(kClips),
                         [](const auto& info) { return std::string(info.param.name); });

// A tmpfs of 256 KiB, mounted for the test; needs root (or CAP_SYS_ADMIN).
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::filesystem::path& where) : where_(where) {
    if (::mount("tmpfs", where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") == 0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path where_;
  bool mounted_ = false;
  std::string error_;
};

TEST(FullFileSystem, AClipTooLargeForItFailsAndLeavesTheOldClipAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  TempDir pictures, mountPoint;
  SmallFileSystem disk(mountPoint.path());
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.error();

  // 24 frames of 19,200 bytes: about 450 KiB of samples for 256 KiB of room.
  EntryList list;
  for (int i = 0; i < 24; ++i) {
    const std::string name = "f" + std::to_string(i) + ".bmp";
    test::writeBmp24(pictures / name, 160, 120,
                     [i](int x, int y) { return static_cast<std::uint32_t>(x * y + i); });
    list.append(name, Bitmap::loadFromFile(pictures.path(), name));
  }
  const auto target = mountPoint / "clip.avi";
  test::writeFile(target, kOldClip);

  const std::string message = test::errorFrom([&] { createVideo(list, target, {}); });
  EXPECT_TRUE(message == messages::kCouldNotAddFrame ||
              message == "Could not write file " + target.string() + ": No space left on device")
      << message;
  EXPECT_EQ(test::filesIn(mountPoint.path()), std::vector<std::string>{"clip.avi"});
  EXPECT_EQ(test::readFile(target), std::vector<std::uint8_t>(kOldClip.begin(), kOldClip.end()));
}

}  // namespace
}  // namespace quintorel
