// The AVI writer's own checks: the layout it writes, read back with our RIFF walker, and how
// it behaves when the caller or the system gets something wrong.
#include "platform/avi_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "tests/support/avi_clip.h"
#include "tests/support/avi_reader.h"
#include "tests/support/clip_probe.h"
#include "tests/support/expect_error.h"
#include "tests/support/fake_file_ops.h"
#include "tests/support/temp_dir.h"

namespace quintorel {
namespace {

using test::ClipShape;
using test::FakeFileOps;
using test::field16;
using test::field32;
using test::FileCall;
using test::FoundSample;
using test::readFile;
using test::RiffChunk;
using test::TempDir;

// Packs four characters into the code the RIFF walker gives for chunk ids and types. The array
// size 5 takes the literal's closing NUL, so only four-letter literals such as "LIST" or "AVI "
// fit.
constexpr std::uint32_t id(const char (&text)[5]) {
  return fourcc(text[0], text[1], text[2], text[3]);
}

using test::errorFrom;

// Turns text into the byte form readFile returns, so a target that still holds "old" can be
// compared byte for byte.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Frames `first` .. `first + found.size() - 1` of `clip`, every one a key frame.
void expectClipFrames(const std::vector<FoundSample>& found, const ClipShape& clip, int first = 0) {
  // Sample i of found is expected to be frame first + i, so a caller that checks a later run of
  // samples passes the number of its first one. An empty found checks nothing.
  for (std::size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE("sample " + std::to_string(first + static_cast<int>(i)));
    EXPECT_EQ(found[i].bytes,
              test::clipFrame(clip.width, clip.height, first + static_cast<int>(i)));
    EXPECT_TRUE(found[i].keyFrame);
  }
}

// Counts the 00db sample chunks directly inside one part's movi list, leaving index chunks such as
// ix00 out. A part without a movi list counts 0, so the sum over all parts of a clip must reach
// the clip's frame count.
int framesIn(const RiffChunk& riff) {
  const RiffChunk* movi = riff.find(id("LIST"), id("movi"));
  return movi ? static_cast<int>(movi->findAll(id("00db")).size()) : 0;
}

// The shape most tests write, given as name, width, height, frame count and rate, as the fields
// are read back below.
const ClipShape kWorkedCase{"three frames of 64x48 at 25", 64, 48, 3, 25};

// Reads one small clip back field by field at the offsets of the AVI main and stream headers.
// 40000 is 1,000,000 microseconds divided by the rate of 25.
TEST(AviFileLayout, ThreeFramesOf64x48At25) {
  TempDir dir;
  test::writeClip(dir / "clip.avi", kWorkedCase);
  const std::vector<std::uint8_t> file = readFile(dir / "clip.avi");
  const std::vector<RiffChunk> chunks = test::parseRiff(file);

  ASSERT_EQ(chunks.size(), 1u);
  const RiffChunk& riff = chunks[0];
  EXPECT_EQ(riff.id, id("RIFF"));
  EXPECT_EQ(riff.type, id("AVI "));
  const RiffChunk* hdrl = riff.find(id("LIST"), id("hdrl"));
  ASSERT_NE(hdrl, nullptr);

  const RiffChunk* avih = hdrl->find(id("avih"));
  ASSERT_NE(avih, nullptr);
  ASSERT_EQ(avih->size, 56u);
  EXPECT_EQ(field32(file, avih->data() + 0), 40000u);         // dwMicroSecPerFrame
  EXPECT_EQ(field32(file, avih->data() + 12) & 0x10, 0x10u);  // dwFlags: AVIF_HASINDEX
  EXPECT_EQ(field32(file, avih->data() + 16), 3u);            // dwTotalFrames
  EXPECT_EQ(field32(file, avih->data() + 24), 1u);            // dwStreams
  // 3072 equals 64 × 48, the size that each 00db sample has in the movi list below.
  EXPECT_EQ(field32(file, avih->data() + 28), 3072u);         // dwSuggestedBufferSize
  EXPECT_EQ(field32(file, avih->data() + 32), 64u);           // dwWidth
  EXPECT_EQ(field32(file, avih->data() + 36), 48u);           // dwHeight

  const RiffChunk* strl = hdrl->find(id("LIST"), id("strl"));
  ASSERT_NE(strl, nullptr);
  const RiffChunk* strh = strl->find(id("strh"));
  ASSERT_NE(strh, nullptr);
  ASSERT_EQ(strh->size, 56u);
  const std::uint64_t s = strh->data();
  EXPECT_EQ(test::fourccText(field32(file, s + 0)), "vids");  // fccType
  EXPECT_EQ(field32(file, s + 4), 0u);                        // fccHandler
  EXPECT_EQ(field32(file, s + 8), 0u);                        // dwFlags
  EXPECT_EQ(field32(file, s + 12), 0u);                       // wPriority, wLanguage
  EXPECT_EQ(field32(file, s + 16), 0u);                       // dwInitialFrames
  EXPECT_EQ(field32(file, s + 20), 1u);                       // dwScale
  EXPECT_EQ(field32(file, s + 24), 25u);                      // dwRate
  EXPECT_EQ(field32(file, s + 28), 0u);                       // dwStart
  EXPECT_EQ(field32(file, s + 32), 3u);                       // dwLength
  EXPECT_EQ(field32(file, s + 36), 3072u);                    // dwSuggestedBufferSize
  EXPECT_EQ(field32(file, s + 40), 0u);                       // dwQuality
  EXPECT_EQ(field32(file, s + 44), 0u);                       // dwSampleSize
  EXPECT_EQ(field16(file, s + 48), 0u);                       // rcFrame
  EXPECT_EQ(field16(file, s + 50), 0u);
  EXPECT_EQ(field16(file, s + 52), 64u);
  EXPECT_EQ(field16(file, s + 54), 48u);

  const RiffChunk* strf = strl->find(id("strf"));
  ASSERT_NE(strf, nullptr);
  // strf is compared whole with the buffer clipFormat gives for 64 × 48, so its size must match
  // that buffer.
  ASSERT_EQ(strf->size, 1064u);
  EXPECT_TRUE(std::equal(file.begin() + static_cast<std::ptrdiff_t>(strf->data()),
                         file.begin() + static_cast<std::ptrdiff_t>(strf->data() + strf->size),
                         test::clipFormat(64, 48).begin()));
  // Stream info without a name writes no strn chunk; NamedStreamCarriesItsName covers the other
  // case.
  EXPECT_EQ(strl->find(id("strn")), nullptr);

  const RiffChunk* odml = hdrl->find(id("LIST"), id("odml"));
  ASSERT_NE(odml, nullptr);
  ASSERT_NE(odml->find(id("dmlh")), nullptr);
  // The OpenDML header counts every frame of the clip. With a single part this equals the main
  // header's count of 3.
  EXPECT_EQ(field32(file, odml->find(id("dmlh"))->data()), 3u);  // dwTotalFrames

  const RiffChunk* movi = riff.find(id("LIST"), id("movi"));
  ASSERT_NE(movi, nullptr);
  std::vector<std::string> moviChunks;
  for (const RiffChunk& chunk : movi->children) {
    moviChunks.push_back(test::fourccText(chunk.id) + ":" + std::to_string(chunk.size));
  }
  // Three samples of 3072 bytes in order, then the part's own standard index. The index is 48
  // bytes: a 24-byte header and one 8-byte entry for each of the three frames.
  EXPECT_EQ(moviChunks,
            (std::vector<std::string>{"00db:3072", "00db:3072", "00db:3072", "ix00:48"}));
  ASSERT_NE(riff.find(id("idx1")), nullptr);
  // The old-style index has one 16-byte entry for each sample, so 3 × 16 = 48.
  EXPECT_EQ(riff.find(id("idx1"))->size, 3u * 16);

  // Every way a reader finds the samples leads to the same three frames, in order.
  for (const auto& [way, found] :
       {std::pair{"movi", test::samplesInMovi(file, chunks)},
        std::pair{"idx1", test::samplesThroughIdx1(file, chunks)},
        std::pair{"indx", test::samplesThroughSuperIndex(file, chunks)}}) {
    // Names the way of reading in any failure message, so a mismatch shows which index led to it.
    SCOPED_TRACE(way);
    EXPECT_EQ(found.size(), 3u);
    expectClipFrames(found, kWorkedCase);
  }
}

// Any change of layout shows here first; check the new file with the outside readers and the
// walker above before taking its figures.
TEST(AviFileLayout, GoldenFileOfThreeFrames) {
  TempDir dir;
  test::writeClip(dir / "clip.avi", kWorkedCase);
  const std::vector<std::uint8_t> file = readFile(dir / "clip.avi");
  // Size and hash pin the whole file. A change anywhere, even in padding, fails here while the
  // field checks above may still pass.
  EXPECT_EQ(file.size(), 14996u);
  EXPECT_EQ(test::fnv1a(file), 0x2ae4f613e41587d5u);
}

TEST(AviFileLayout, ClipPastTheRiffLimitContinuesInAvixParts) {
  // The sixth field is the RIFF limit. Each part, its 8-byte RIFF header included, must stay
  // within 200,000 bytes, so the 40 frames spread over at least three parts.
  const ClipShape clip{"OpenDML", 160, 120, 40, 25, 200'000};
  TempDir dir;
  test::writeClip(dir / "clip.avi", clip);
  const std::vector<std::uint8_t> file = readFile(dir / "clip.avi");
  const std::vector<RiffChunk> chunks = test::parseRiff(file);

  ASSERT_GE(chunks.size(), 3u);
  int frames = 0;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    SCOPED_TRACE("part " + std::to_string(i));
    EXPECT_EQ(chunks[i].id, id("RIFF"));
    EXPECT_EQ(chunks[i].type, i == 0 ? id("AVI ") : id("AVIX"));
    // A chunk's size counts only what follows its 8-byte id and size fields, hence the + 8.
    EXPECT_LE(chunks[i].size + 8, clip.riffLimit);
    const RiffChunk* movi = chunks[i].find(id("LIST"), id("movi"));
    ASSERT_NE(movi, nullptr);
    ASSERT_FALSE(movi->children.empty());
    EXPECT_EQ(movi->children.back().id, id("ix00"));
    // Only the first part, the AVI one, carries the old-style idx1. Each AVIX part holds nothing
    // but its movi list, which ends in its own ix00.
    EXPECT_EQ(chunks[i].find(id("idx1")) != nullptr, i == 0);
    if (i > 0) {
      EXPECT_EQ(chunks[i].children.size(), 1u);
    }
    EXPECT_GT(framesIn(chunks[i]), 0);
    frames += framesIn(chunks[i]);
  }
  EXPECT_EQ(frames, clip.frames);

  const RiffChunk* hdrl = chunks[0].find(id("LIST"), id("hdrl"));
  ASSERT_NE(hdrl, nullptr);
  const int firstPart = framesIn(chunks[0]);
  // The main header counts only the frames of the first part, the same ones idx1 reaches. The
  // stream length and the OpenDML count below give all 40.
  EXPECT_EQ(field32(file, hdrl->find(id("avih"))->data() + 16),
            static_cast<std::uint32_t>(firstPart));  // dwTotalFrames
  EXPECT_EQ(field32(file, hdrl->find(id("LIST"), id("strl"))->find(id("strh"))->data() + 32),
            40u);  // dwLength
  EXPECT_EQ(field32(file, hdrl->find(id("LIST"), id("odml"))->find(id("dmlh"))->data()),
            40u);  // dwTotalFrames
  const RiffChunk* indx = hdrl->find(id("LIST"), id("strl"))->find(id("indx"));
  ASSERT_NE(indx, nullptr);
  // The super index has one entry in use for each RIFF part.
  EXPECT_EQ(field32(file, indx->data() + 4), chunks.size());  // nEntriesInUse

  const std::vector<FoundSample> indexed = test::samplesThroughSuperIndex(file, chunks);
  EXPECT_EQ(indexed.size(), 40u);
  expectClipFrames(indexed, clip);
  // idx1 reaches only the first part's samples, which are frames 0 to firstPart - 1.
  const std::vector<FoundSample> firstIndexed = test::samplesThroughIdx1(file, chunks);
  EXPECT_EQ(firstIndexed.size(), static_cast<std::size_t>(firstPart));
  expectClipFrames(firstIndexed, clip);
}

TEST(AviFileLayout, ClipStopsCleanlyWhenTheSuperIndexIsFull) {
  // A limit of one byte puts every sample in a part of its own; the super index has room
  // for 256 parts.
  const ClipShape clip{"one frame a part", 2, 2, 257, 25, 1};
  TempDir dir;
  AviFileOptions options;
  options.riffLimit = clip.riffLimit;
  AviFile avi = AviFile::open(dir / "clip.avi", options);
  avi.createStream(test::clipStreamInfo(clip));
  avi.setFormat(test::clipFormat(clip.width, clip.height));
  // These 256 samples fill the 256 parts the super index has room for.
  for (int i = 0; i < 256; ++i) {
    avi.write(i, test::clipFrame(clip.width, clip.height, i), AVIIF_KEYFRAME);
  }
  // The 257th sample would need a part the super index cannot list, so it is refused. finish still
  // writes a complete file of the 256 samples already taken.
  EXPECT_ERROR(avi.write(256, test::clipFrame(clip.width, clip.height, 256), AVIIF_KEYFRAME),
               "Could not add frame");
  avi.finish();

  const std::vector<std::uint8_t> file = readFile(dir / "clip.avi");
  const std::vector<RiffChunk> chunks = test::parseRiff(file);
  EXPECT_EQ(chunks.size(), 256u);
  const std::vector<FoundSample> found = test::samplesThroughSuperIndex(file, chunks);
  EXPECT_EQ(found.size(), 256u);
  expectClipFrames(found, clip);
}

TEST(AviFileLayout, OddSizedAndDeltaSamplesArePaddedAndFlagged) {
  // Samples of 3 bytes and 1 byte have odd sizes and need a pad byte after them in the RIFF
  // layout. The empty sample makes a chunk of size 0. Samples 1 and 3 are not key frames.
  const std::vector<std::vector<std::uint8_t>> samples{{1, 2, 3}, {}, {4}, {5, 6, 7, 8}};
  const std::vector<bool> keyFrames{true, false, true, false};
  TempDir dir;
  AviFile avi = AviFile::open(dir / "clip.avi");
  avi.createStream(test::clipStreamInfo({"tiny", 2, 2, 4, 25}));
  avi.setFormat(test::clipFormat(2, 2));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Flag 0 marks a delta frame. Both indexes must carry each sample's key-frame flag as it was
    // given.
    avi.write(static_cast<std::int32_t>(i), samples[i], keyFrames[i] ? AVIIF_KEYFRAME : 0);
  }
  avi.finish();

  const std::vector<std::uint8_t> file = readFile(dir / "clip.avi");
  const std::vector<RiffChunk> chunks = test::parseRiff(file);  // throws on a missing pad byte
  for (const auto& [way, found] :
       {std::pair{"idx1", test::samplesThroughIdx1(file, chunks)},
        std::pair{"indx", test::samplesThroughSuperIndex(file, chunks)}}) {
    SCOPED_TRACE(way);
    ASSERT_EQ(found.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      EXPECT_EQ(found[i].bytes, samples[i]);
      EXPECT_EQ(found[i].keyFrame, keyFrames[i]);
    }
  }
}

TEST(AviFileLayout, NamedStreamCarriesItsName) {
  TempDir dir;
  AviStreamInfo info = test::clipStreamInfo(kWorkedCase);
  // The strn chunk holds the name with its closing NUL, hence the 5-character string "clip" plus
  // NUL checked below.
  info.szName = "clip";
  AviFile avi = AviFile::open(dir / "clip.avi");
  avi.createStream(info);
  avi.setFormat(test::clipFormat(64, 48));
  avi.write(0, test::clipFrame(64, 48, 0), AVIIF_KEYFRAME);
  avi.finish();

  const std::vector<std::uint8_t> file = readFile(dir / "clip.avi");
  const std::vector<RiffChunk> chunks = test::parseRiff(file);
  const RiffChunk* strn =
      chunks.at(0).find(id("LIST"), id("hdrl"))->find(id("LIST"), id("strl"))->find(id("strn"));
  ASSERT_NE(strn, nullptr);
  EXPECT_EQ(std::string(file.begin() + static_cast<std::ptrdiff_t>(strn->data()),
                        file.begin() + static_cast<std::ptrdiff_t>(strn->data() + strn->size)),
            std::string("clip", 5));
}

TEST(AviFileLifecycle, ExistingTargetIsReplacedOnlyByFinish) {
  TempDir dir;
  const std::filesystem::path target = dir / "clip.avi";
  // The target exists beforehand; until finish the writer must leave it as it is.
  test::writeFile(target, "old");
  AviFile avi = AviFile::open(target);
  avi.createStream(test::clipStreamInfo(kWorkedCase));
  avi.setFormat(test::clipFormat(64, 48));
  for (int i = 0; i < 2; ++i) avi.write(i, test::clipFrame(64, 48, i), AVIIF_KEYFRAME);

  // Frames have been written, yet the target still holds the old bytes. They went to a hidden
  // temporary file next to the target, named from the target with six letters or digits.
  EXPECT_EQ(readFile(target), bytesOf("old"));
  const std::vector<std::string> during = test::filesIn(dir.path());
  ASSERT_EQ(during.size(), 2u);
  EXPECT_TRUE(
      std::regex_match(during[0], std::regex(R"(\.clip\.avi\.quintorel-[A-Za-z0-9]{6}\.tmp)")))
      << during[0];

  // finish puts the temporary file in place of the target, leaving only clip.avi behind.
  avi.finish();
  EXPECT_EQ(test::filesIn(dir.path()), std::vector<std::string>{"clip.avi"});
  const std::vector<std::uint8_t> file = readFile(target);
  EXPECT_EQ(test::samplesThroughSuperIndex(file, test::parseRiff(file)).size(), 2u);
}

TEST(AviFileLifecycle, UnfinishedFileLeavesNothingBehind) {
  // An AviFile destroyed before finish must remove its temporary file. This holds both with and
  // without an older target, and any older target keeps its bytes.
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "existing target" : "no target");
    TempDir dir;
    const std::filesystem::path target = dir / "clip.avi";
    if (existing) test::writeFile(target, "old");
    {
      AviFile avi = AviFile::open(target);
      avi.createStream(test::clipStreamInfo(kWorkedCase));
      avi.setFormat(test::clipFormat(64, 48));
      for (int i = 0; i < 2; ++i) avi.write(i, test::clipFrame(64, 48, i), AVIIF_KEYFRAME);
    }
    EXPECT_EQ(test::filesIn(dir.path()),
              existing ? std::vector<std::string>{"clip.avi"} : std::vector<std::string>{});
    if (existing) {
      EXPECT_EQ(readFile(target), bytesOf("old"));
    }
  }
}

TEST(AviFileLifecycle, FinishedFileHasThePermissionsOfANewFile) {
  TempDir dir;
  // With umask 027 a new file gets 0666 & ~027 = 0640, so the finished clip must carry 0640. The
  // umask is process-wide and is restored right after the write.
  const mode_t previous = umask(027);
  test::writeClip(dir / "clip.avi", kWorkedCase);
  umask(previous);
  struct stat status {};
  ASSERT_EQ(stat((dir / "clip.avi").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// Keeps the permission, set-id and sticky bits and drops the file type. A failed stat is recorded
// as a test failure rather than thrown.
mode_t modeOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// A group other than the user's own that the user may give a file to, if there is one.
std::optional<gid_t> secondGroup() {
  if (geteuid() == 0) return 1234;  // root may give a file to any group
  // getgroups with size 0 returns how many groups there are, and -1 on failure, which max turns
  // into an empty list. The second call may return fewer groups, and the list is cut to that
  // number.
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
  groups.resize(static_cast<std::size_t>(
      std::max(getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
  for (const gid_t group : groups) {
    // The effective group is skipped, since a group equal to it would not show whether the old
    // file's group was kept.
    if (group != getegid()) return group;
  }
  return std::nullopt;
}

TEST(AviFileLifecycle, ReplacedFileKeepsItsPermissionsAndGroup) {
  const std::optional<gid_t> group = secondGroup();
  if (!group) GTEST_SKIP() << "the user has no second group to give the old clip";
  // Under umask 022 a new file would get 0644. The other three modes differ from that, so a match
  // shows the old file's mode was carried over.
  for (const mode_t mode : {0640u, 0600u, 0664u, 0644u}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    const std::filesystem::path target = dir / "clip.avi";
    test::writeFile(target, "old");
    // A uid of -1 leaves the owner unchanged; only the group changes.
    ASSERT_EQ(chown(target.c_str(), static_cast<uid_t>(-1), *group), 0);
    ASSERT_EQ(chmod(target.c_str(), mode), 0);
    const mode_t previous = umask(022);
    test::writeClip(target, kWorkedCase);
    umask(previous);
    EXPECT_EQ(modeOf(target), mode);
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_gid, *group);
    EXPECT_EQ(test::probeStream(target).frames, kWorkedCase.frames);
  }
}

// The message gives the path as passed and the system's text for the error. The second case puts a
// regular file where a directory is expected.
TEST(AviFileLifecycle, OpenNamesTheTargetAndTheReason) {
  TempDir dir;
  test::writeFile(dir / "plain", "not a directory");
  const struct {
    const char* name;
    std::filesystem::path target;
    const char* reason;
  } cases[] = {
      {"missing directory", dir / "missing" / "clip.avi", "No such file or directory"},
      {"regular file as directory", dir / "plain" / "clip.avi", "Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_ERROR((void)AviFile::open(c.target),
                 "Could not create file " + c.target.string() + ": " + c.reason);
  }
}

TEST(AviFileLifecycle, OpenInAReadOnlyDirectoryIsRefused) {
  // Root is not held back by directory permissions, so open would succeed and the test would prove
  // nothing.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  TempDir dir;
  std::filesystem::create_directory(dir / "locked");
  // The owner may list and enter the directory but not create files in it.
  std::filesystem::permissions(
      dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const std::filesystem::path target = dir / "locked" / "clip.avi";
  EXPECT_ERROR((void)AviFile::open(target),
               "Could not create file " + target.string() + ": Permission denied");
}

TEST(AviFileLifecycle, MoveAssignmentDiscardsTheFileItReplaces) {
  TempDir dir;
  AviFile first = AviFile::open(dir / "first.avi");
  AviFile second = AviFile::open(dir / "second.avi");
  // Opening already creates a file in the directory for each writer, two here.
  ASSERT_EQ(test::filesIn(dir.path()).size(), 2u);
  // The move discards first's unfinished file. Everything after it goes to second.avi's target, so
  // first.avi never appears.
  first = std::move(second);
  first.createStream(test::clipStreamInfo(kWorkedCase));
  first.setFormat(test::clipFormat(64, 48));
  first.write(0, test::clipFrame(64, 48, 0), AVIIF_KEYFRAME);
  first.finish();
  EXPECT_EQ(test::filesIn(dir.path()), std::vector<std::string>{"second.avi"});
}

// Each case opens a fresh file and runs the calls that must succeed. It then checks that the next
// call is refused with the given message.
TEST(AviFileCalls, OutOfOrderCallsAreRefused) {
  const auto frame = test::clipFrame(64, 48, 0);
  const auto info = test::clipStreamInfo(kWorkedCase);
  const auto format = test::clipFormat(64, 48);
  const auto withStream = [&](AviFile& f) { f.createStream(info); };
  const auto withFormat = [&](AviFile& f) {
    f.createStream(info);
    f.setFormat(format);
  };
  const auto withFrame0 = [&](AviFile& f) {
    withFormat(f);
    f.write(0, frame, AVIIF_KEYFRAME);
  };
  // Returns a step that writes the worked-case frame at position start. start is copied into the
  // lambda so that each case keeps its own value.
  const auto writing = [&](std::int32_t start) {
    return [&, start](AviFile& f) { f.write(start, frame, AVIIF_KEYFRAME); };
  };
  const struct {
    const char* name;
    std::function<void(AviFile&)> before;
    std::function<void(AviFile&)> refused;
    const char* message;
  } cases[] = {
      {"second stream", withStream, withStream, "The AVI file has a stream already"},
      {"format before stream", [](AviFile&) {}, [&](AviFile& f) { f.setFormat(format); },
       "The AVI file has no stream"},
      {"second format", withFormat, [&](AviFile& f) { f.setFormat(format); },
       "The stream format is set already"},
      {"frame before format", withStream, writing(0), "Could not add frame"},
      {"frame skipping ahead", withFrame0, writing(2), "Could not add frame"},
      {"frame repeated", withFrame0, writing(0), "Could not add frame"},
      {"negative position", withFormat, writing(-1), "Could not add frame"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    AviFile avi = AviFile::open(dir / "clip.avi");
    // Stops the case if its setup is refused, so any refusal is blamed only on the call under
    // test.
    ASSERT_NO_THROW(c.before(avi));
    EXPECT_ERROR(c.refused(avi), c.message);
  }
}

// Frame 5 after frame 0 skips positions 1 to 4 and is refused. The writer must then take frame 1
// as though nothing happened, giving a clip of frames 0 and 1.
TEST(AviFileCalls, RefusedFrameLeavesTheClipIntact) {
  TempDir dir;
  AviFile avi = AviFile::open(dir / "clip.avi");
  avi.createStream(test::clipStreamInfo(kWorkedCase));
  avi.setFormat(test::clipFormat(64, 48));
  avi.write(0, test::clipFrame(64, 48, 0), AVIIF_KEYFRAME);
  EXPECT_ERROR(avi.write(5, test::clipFrame(64, 48, 5), AVIIF_KEYFRAME), "Could not add frame");
  avi.write(1, test::clipFrame(64, 48, 1), AVIIF_KEYFRAME);
  avi.finish();
  const std::vector<std::uint8_t> file = readFile(dir / "clip.avi");
  const std::vector<FoundSample> found =
      test::samplesThroughSuperIndex(file, test::parseRiff(file));
  EXPECT_EQ(found.size(), 2u);
  expectClipFrames(found, kWorkedCase);
}

TEST(AviFileCalls, FinishWithoutAFormatWritesNothing) {
  TempDir dir;
  const std::filesystem::path target = dir / "clip.avi";
  AviFile avi = AviFile::open(target);
  avi.createStream(test::clipStreamInfo(kWorkedCase));
  // A stream without a format cannot be finished. The error names the target with the system text
  // for EINVAL, and the temporary file is removed as well.
  EXPECT_ERROR(avi.finish(), "Could not write file " + target.string() + ": Invalid argument");
  EXPECT_EQ(test::filesIn(dir.path()), std::vector<std::string>{});
}

// A write that takes no more than 1,000 bytes of what it is given.
std::size_t takesAtMost1000(std::size_t size) { return std::min<std::size_t>(size, 1000); }

// Large enough that samples go to the file as they come, not gathered until finish().
const ClipShape kLargeFrames{"four frames of 160x120", 160, 120, 4, 25};

struct Attempt {
  // "(no error)" is the text the tests compare against when no call threw.
  std::string error = "(no error)";
  int writesBeforeFinish = -1;  // -1 when a frame was refused
};

// Writes kLargeFrames through `ops`; after a refused frame, finish() must refuse as well.
Attempt attemptClip(const std::filesystem::path& target, FakeFileOps& ops) {
  Attempt attempt;
  AviFileOptions options;
  options.ops = &ops;
  AviFile avi = AviFile::open(target, options);
  avi.createStream(test::clipStreamInfo(kLargeFrames));
  avi.setFormat(test::clipFormat(kLargeFrames.width, kLargeFrames.height));
  for (int i = 0; i < kLargeFrames.frames; ++i) {
    // The loop stops at the first frame whose write does not give back "(no error)".
    attempt.error = errorFrom([&] {
      avi.write(i, test::clipFrame(kLargeFrames.width, kLargeFrames.height, i), AVIIF_KEYFRAME);
    });
    if (attempt.error != "(no error)") {
      const std::vector<std::uint8_t> next =
          test::clipFrame(kLargeFrames.width, kLargeFrames.height, i + 1);
      // Once a write has failed, the writer stays refused. The next frame is refused too, and
      // finish reports a write failure for the target instead of completing.
      EXPECT_ERROR(avi.write(i + 1, next, AVIIF_KEYFRAME), "Could not add frame");
      EXPECT_EQ(errorFrom([&] {
                  avi.finish();
                }).rfind("Could not write file " + target.string() + ": ", 0),
                0u);
      return attempt;
    }
  }
  // Writes are counted before finish, so the caller can tell which writes came while frames were
  // added and which during finish.
  attempt.writesBeforeFinish = ops.calls(FileCall::Write);
  attempt.error = errorFrom([&] { avi.finish(); });
  return attempt;
}

TEST(AviFileFailures, EveryFailingWriteIsReportedAndCleanedUp) {
  TempDir counting;
  FakeFileOps countingOps;
  // A run without faults counts the writes; total is the number of writes a whole clip takes.
  const Attempt clean = attemptClip(counting / "clip.avi", countingOps);
  ASSERT_EQ(clean.error, "(no error)");
  const int total = countingOps.calls(FileCall::Write);
  // The samples reach the file while they are written, not all at the end.
  ASSERT_GE(clean.writesBeforeFinish, kLargeFrames.frames);
  ASSERT_GT(total, clean.writesBeforeFinish);

  // Each run fails a different write with ENOSPC, going through every write in turn. For k up to
  // writesBeforeFinish the failure surfaces from write as "Could not add frame". Later ones
  // surface from finish, with the target and the reason.
  for (int k = 1; k <= total; ++k) {
    SCOPED_TRACE("failing write " + std::to_string(k) + " of " + std::to_string(total));
    TempDir dir;
    const std::filesystem::path target = dir / "clip.avi";
    test::writeFile(target, "old");
    FakeFileOps ops;
    ops.fault = {FileCall::Write, k, ENOSPC};
    const Attempt attempt = attemptClip(target, ops);
    EXPECT_EQ(attempt.error,
              k <= clean.writesBeforeFinish
                  ? std::string("Could not add frame")
                  : "Could not write file " + target.string() + ": No space left on device");
    // Whichever write failed, the directory holds only the old target, still with its old bytes.
    EXPECT_EQ(test::filesIn(dir.path()), std::vector<std::string>{"clip.avi"});
    EXPECT_EQ(readFile(target), bytesOf("old"));
  }
}

TEST(AviFileFailures, FailingSystemCallsInFinishAreReportedAndCleanedUp) {
  const struct {
    const char* name;
    test::FileFault fault;
    const char* reason;
  } cases[] = {
      {"fsync", {FileCall::Fsync, 1, EIO, true}, "Input/output error"},
      {"close", {FileCall::Close, 1, EIO, true}, "Input/output error"},
      {"rename", {FileCall::Rename, 1, EXDEV, true}, "Invalid cross-device link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::filesystem::path target = dir / "clip.avi";
    test::writeFile(target, "old");
    FakeFileOps ops;
    ops.fault = c.fault;
    // Each fault is hit inside finish after every frame was taken, so the reported reason is that
    // of the failing call.
    EXPECT_EQ(attemptClip(target, ops).error,
              "Could not write file " + target.string() + ": " + c.reason);
    EXPECT_EQ(test::filesIn(dir.path()), std::vector<std::string>{"clip.avi"});
    EXPECT_EQ(readFile(target), bytesOf("old"));
  }
}

TEST(AviFileFailures, InterruptedCallsAndShortWritesAreCarriedOn) {
  TempDir plainDir;
  FakeFileOps plainOps;
  ASSERT_EQ(attemptClip(plainDir / "clip.avi", plainOps).error, "(no error)");
  // The fault-free run's bytes are the reference: interrupted calls and partial writes must yield
  // exactly the same file.
  const std::vector<std::uint8_t> expected = readFile(plainDir / "clip.avi");

  const struct {
    const char* name;
    std::function<void(FakeFileOps&)> arrange;
  } cases[] = {
      {"interrupted calls", [](FakeFileOps& ops) { ops.interruptEveryOther = true; }},
      {"short writes", [](FakeFileOps& ops) { ops.writeTakes = takesAtMost1000; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FakeFileOps ops;
    // Each case sets up one kind of trouble on otherwise plain file operations.
    c.arrange(ops);
    EXPECT_EQ(attemptClip(dir / "clip.avi", ops).error, "(no error)");
    EXPECT_EQ(readFile(dir / "clip.avi"), expected);
    EXPECT_EQ(test::filesIn(dir.path()), std::vector<std::string>{"clip.avi"});
  }
}

// Each stretch of 8 MiB goes to the disk as soon as it is written, so that the flush before the
// rename has little left to do; the disk refusing that head start is no failure.
TEST(AviFileWriteback, TheDiskIsHandedEachStretchOnceInOrder) {
  // 70 frames of 640 × 480 make a clip that spans at least two 8 MiB stretches.
  const ClipShape large{"70 frames of 640x480", 640, 480, 70, 25};
  std::vector<std::uint8_t> first;
  for (const bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "refused" : "taken");
    TempDir dir;
    FakeFileOps ops;
    // With the first writeback refused, finish still succeeds and must give the same file.
    if (refuse) ops.fault = {FileCall::Writeback, 1, EIO, true};
    AviFileOptions options;
    options.ops = &ops;
    AviFile avi = AviFile::open(dir / "clip.avi", options);
    avi.createStream(test::clipStreamInfo(large));
    avi.setFormat(test::clipFormat(large.width, large.height));
    for (int i = 0; i < large.frames; ++i) {
      avi.write(i, test::clipFrame(large.width, large.height, i), AVIIF_KEYFRAME);
    }
    avi.finish();

    const std::vector<std::uint8_t> clip = readFile(dir / "clip.avi");
    // first keeps the bytes of the first run, so the run with the refused writeback must produce
    // an identical file.
    if (first.empty()) first = clip;
    EXPECT_EQ(clip, first);
    ASSERT_GE(ops.writebackRanges().size(), 2u);
    off_t next = 0;
    // The ranges follow one another from offset 0 with no gap or overlap, each at least 8 << 20 =
    // 8,388,608 bytes. The last may end before the file does.
    for (const auto& [offset, size] : ops.writebackRanges()) {
      EXPECT_EQ(offset, next);
      EXPECT_GE(size, off_t{8} << 20);
      next = offset + size;
    }
    EXPECT_LE(next, static_cast<off_t>(clip.size()));
    // Each stretch leaves the cache once the one after it has been handed to the disk.
    using Ranges = std::vector<std::pair<off_t, off_t>>;
    const Ranges& handed = ops.writebackRanges();
    // The dropped ranges are all handed ranges but the last. For example, with three handed ranges
    // the first two are dropped.
    EXPECT_EQ(ops.droppedRanges(), Ranges(handed.begin(), handed.end() - 1));
  }
}

TEST(AviFileFailures, ShortWriteThenAFullDiskIsAFailure) {
  TempDir dir;
  FakeFileOps ops;
  // Each write carries at most 1,000 bytes, so a single buffer takes several calls.
  ops.writeTakes = takesAtMost1000;
  // The header goes out in several short writes; the third fails.
  ops.fault = {FileCall::Write, 3, ENOSPC};
  // The failure comes while frames are being added. No target existed, so nothing may be left
  // behind.
  EXPECT_EQ(attemptClip(dir / "clip.avi", ops).error, "Could not add frame");
  EXPECT_EQ(test::filesIn(dir.path()), std::vector<std::string>{});
}

// Links made in a directory of their own, to files in another, as `link -> destination`.
struct LinkCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> links;  // name in links/, what it holds
  bool existing;  // out/clip.avi is there before the clip is written
};

// Googletest prints a LinkCase through PrintTo, by its name alone.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class AviFileLinks : public testing::TestWithParam<LinkCase> {
 protected:
  // Builds dir/links and dir/out. An existing target gets mode 0640, so its kept mode can be told
  // apart from the 0644 a new file gets under umask 022.
  void SetUp() override {
    std::filesystem::create_directory(dir / "links");
    std::filesystem::create_directory(dir / "out");
    if (GetParam().existing) {
      test::writeFile(dir / "out" / "clip.avi", "old");
      ASSERT_EQ(chmod((dir / "out" / "clip.avi").c_str(), 0640), 0);
    }
    for (const auto& [name, holds] : GetParam().links) {
      // Makes the link hold exactly the text holds; relative texts resolve from links/.
      std::filesystem::create_symlink(holds, dir / "links" / name);
    }
  }

  // Every link still holds what it held.
  void expectLinksKept() {
    for (const auto& [name, holds] : GetParam().links) {
      const std::filesystem::path link = dir / "links" / name;
      ASSERT_TRUE(std::filesystem::is_symlink(link)) << link;
      EXPECT_EQ(std::filesystem::read_symlink(link).string(), holds);
    }
  }

  TempDir dir;
};

TEST_P(AviFileLinks, TheFileTheLinkLeadsToIsReplacedAndTheLinkKept) {
  const mode_t previous = umask(022);
  // Writing through links/clip.avi must reach out/clip.avi, following every link in a chain. A
  // dangling link gets the file it names created.
  test::writeClip(dir / "links" / "clip.avi", kWorkedCase);
  umask(previous);
  expectLinksKept();
  // No temporary file is left in out; it holds only the finished clip.
  EXPECT_EQ(test::filesIn(dir / "out"), std::vector<std::string>{"clip.avi"});
  EXPECT_EQ(test::probeStream(dir / "out" / "clip.avi").frames, kWorkedCase.frames);
  // A target that existed keeps its 0640; a new one gets 0644 from umask 022.
  EXPECT_EQ(modeOf(dir / "out" / "clip.avi"), GetParam().existing ? 0640u : 0644u);
}

TEST_P(AviFileLinks, AFailurePartWayLeavesTheLinksTheFileAndItsPermissions) {
  FakeFileOps ops;
  // The second write fails, while frames are still being added.
  ops.fault = {FileCall::Write, 2, ENOSPC};
  EXPECT_EQ(attemptClip(dir / "links" / "clip.avi", ops).error, "Could not add frame");
  expectLinksKept();
  if (GetParam().existing) {
    EXPECT_EQ(test::filesIn(dir / "out"), std::vector<std::string>{"clip.avi"});
    EXPECT_EQ(readFile(dir / "out" / "clip.avi"), bytesOf("old"));
    EXPECT_EQ(modeOf(dir / "out" / "clip.avi"), 0640u);
  } else {
    EXPECT_EQ(test::filesIn(dir / "out"), std::vector<std::string>{});
  }
}

// The last argument names each instantiated test after param.name, which is why the names use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AviFileLinks,
    testing::Values(
        LinkCase{"relative_link_to_a_clip", {{"clip.avi", "../out/clip.avi"}}, true},
        LinkCase{"dangling_link", {{"clip.avi", "../out/clip.avi"}}, false},
        LinkCase{"link_to_a_link", {{"clip.avi", "middle"}, {"middle", "../out/clip.avi"}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// An absolute link is followed just as a relative one is. Two links naming each other make open
// fail with the text for ELOOP, and the links stay unchanged.
TEST(AviFileLinksAbsolute, AbsoluteLinkAndLinkLoop) {
  TempDir dir;
  test::writeFile(dir / "clip.avi", "old");
  std::filesystem::create_symlink(dir / "clip.avi", dir / "absolute.avi");
  test::writeClip(dir / "absolute.avi", kWorkedCase);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "absolute.avi"));
  EXPECT_EQ(test::probeStream(dir / "clip.avi").frames, kWorkedCase.frames);

  std::filesystem::create_symlink("b.avi", dir / "a.avi");
  std::filesystem::create_symlink("a.avi", dir / "b.avi");
  EXPECT_ERROR(
      (void)AviFile::open(dir / "a.avi"),
      "Could not create file " + (dir / "a.avi").string() + ": Too many levels of symbolic links");
  EXPECT_EQ(std::filesystem::read_symlink(dir / "a.avi"), "b.avi");
}

}  // namespace
}  // namespace quintorel
