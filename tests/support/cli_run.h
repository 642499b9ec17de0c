// quintorel-cli run as a user runs it, for the tests of what it prints and what it writes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quintorel::test {

struct CliRun {
  int status = -1;  // the exit status, or -1 when it could not run
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs quintorel-cli with `args`, each passed as it is, bytes and all, in `cwd`, or in the
// test's current directory when `cwd` is empty, with LC_ALL set to `locale` (so that its own
// messages are English unless a test asks otherwise).
CliRun runCli(const std::vector<std::string>& args, const std::filesystem::path& cwd = {},
              const std::string& locale = "C.UTF-8");

}  // namespace quintorel::test
