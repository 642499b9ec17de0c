// Temporary names and their stale leftovers.
#include "platform/temporary_names.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <string_view>
#include <system_error>

namespace quintorel {
namespace {

constexpr std::string_view kMarker = ".quintorel-";
constexpr std::string_view kExtension = ".tmp";
constexpr std::size_t kSuffixLength = 6;

// Keeps the temporary name within the usual 255-byte limit of one name even when the
// target's own name is near it.
constexpr std::size_t kMaxStemBytes = 200;

bool isStale(const struct stat& status) {
  const auto age = std::chrono::seconds(std::time(nullptr) - status.st_mtime);
  return age > kStaleAfter;
}

}  // namespace

std::string temporaryName(const std::string& name, const std::string& suffix) {
  return "." + name.substr(0, kMaxStemBytes) + std::string(kMarker) + suffix +
         std::string(kExtension);
}

bool isTemporaryName(const std::string& name) {
  const std::size_t tail = kMarker.size() + kSuffixLength + kExtension.size();
  // A dot, a name of at least one byte, then the tail.
  if (name.size() < 2 + tail || name[0] != '.') return false;
  const std::string_view rest = std::string_view(name).substr(name.size() - tail);
  if (!rest.starts_with(kMarker) || !rest.ends_with(kExtension)) return false;
  for (const char c : rest.substr(kMarker.size(), kSuffixLength)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

void removeStaleTemporaries(const std::filesystem::path& folder, FileOps& ops) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, error);
  if (error) return;
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::filesystem::path& path = entries->path();
    if (!isTemporaryName(path.filename().string())) continue;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid() || !isStale(status)) {
      continue;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    // Held by the lock while it goes, so that no writer can take it up in between.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ops.unlink(path.c_str());
    ::close(fd);
  }
}

}  // namespace quintorel
