// Following symbolic links to the file a write lands in.
#include "platform/link_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace quintorel {
namespace {

// Linux's own limit on the links followed in resolving one path.
constexpr int kMaxLinks = 40;

std::filesystem::path readLink(const std::filesystem::path& link) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
    if (n < 0) throw std::system_error(errno, std::generic_category());
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

}  // namespace

std::filesystem::path followLinks(const std::filesystem::path& path) {
  std::filesystem::path current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat status {};
    // Whatever makes the path unusable (a missing directory, a file in place of one) the
    // creation of the file beside it reports, with the path the caller gave.
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
    const std::filesystem::path next = readLink(current);
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  throw std::system_error(ELOOP, std::generic_category());
}

}  // namespace quintorel
