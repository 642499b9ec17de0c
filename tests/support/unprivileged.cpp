// A test's body run as the user nobody when the test runs as root.
#include "tests/support/unprivileged.h"

#include <grp.h>
#include <unistd.h>

#include "tests/support/child_process.h"

namespace quintorel::test {

std::string asUnprivileged(const std::filesystem::path& dir,
                           const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  namespace fs = std::filesystem;
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  return runInChild([&] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      return std::string("could not switch to nobody");
    }
    return body();
  });
}

}  // namespace quintorel::test
