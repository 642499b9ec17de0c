// quintorel-cli stopped by SIGINT or SIGTERM part-way through a clip: the old target stays, the
// temporary file goes, and the status and standard error say which signal it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/bmp_fixture.h"
#include "tests/support/clip_probe.h"
#include "tests/support/temp_dir.h"

namespace quintorel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// One stop to test: `signal` is what is sent, `name` is how the program must spell it on standard
// error, and `label` names the test instance.
struct StopSignal {
  const char* label;
  int signal;
  const char* name;
};

void PrintTo(const StopSignal& c, std::ostream* os) { *os << c.label; }

class CliStop : public testing::TestWithParam<StopSignal> {};

// Names in `dir` other than `keep`.
std::vector<std::string> othersIn(const fs::path& dir, const std::string& keep) {
  // Any name besides `keep` counts, so the temporary file is found without knowing its name.
  std::vector<std::string> names = test::filesIn(dir);
  std::erase(names, keep);
  return names;
}

TEST_P(CliStop, KeepsTheOldTargetRemovesTheTemporaryFileAndExitsWith128PlusTheSignal) {
  // Standard error goes to `scratch`, not `out`, so that its file never shows up as an extra name
  // beside the target.
  TempDir pictures, out, scratch;
  // Enough 720p frames for the writing to take a good part of a second.
  constexpr int kFrames = 120;
  for (int i = 0; i < kFrames; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d.bmp", i);
    // Each frame gets its own solid colour; for i below 120 the products stay distinct, so no two
    // frames are equal.
    test::writeSolidBmp(pictures / name, 1280, 720, static_cast<std::uint32_t>(i * 0x020301));
  }
  const fs::path target = out / "clip.avi";
  // The target exists beforehand with known text, so a partial or replaced clip would show in the
  // final comparison.
  test::writeFile(target, "the clip of yesterday");
  const fs::path err = scratch / "stderr.txt";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // posix_spawn wants mutable, null-terminated `char*` arguments, so they point into the `args`
  // strings, which must outlive the spawn.
  std::vector<std::string> args{QUINTOREL_CLI, "-o", target.string(), pictures.path().string()};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, QUINTOREL_CLI, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // The stop comes once the clip is being written: its temporary file is there.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Polls every 2 ms for up to 60 s; a signal sent before the temporary file exists would not test
  // its removal.
  while (othersIn(out.path(), "clip.avi").empty() && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_FALSE(othersIn(out.path(), "clip.avi").empty()) << "the clip was never begun";
  ASSERT_EQ(::kill(child, GetParam().signal), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  // A normal exit proves the program caught the signal; the status is then 128 plus the signal,
  // e.g. 130 for SIGINT (2) and 143 for SIGTERM (15).
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal it should have handled";
  EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam().signal);
  const std::vector<std::uint8_t> said = test::readFile(err);
  EXPECT_EQ(std::string(said.begin(), said.end()), "Stopped by " + std::string(GetParam().name) +
                                                       ": " + target.string() +
                                                       " was not written.\n");
  const std::vector<std::uint8_t> kept = test::readFile(target);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "the clip of yesterday");
  // Only the target is left, so the temporary file was deleted.
  EXPECT_EQ(test::filesIn(out.path()), std::vector<std::string>{"clip.avi"});
}

INSTANTIATE_TEST_SUITE_P(Signals, CliStop,
                         testing::Values(StopSignal{"sigint", SIGINT, "SIGINT"},
                                         StopSignal{"sigterm", SIGTERM, "SIGTERM"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace quintorel
