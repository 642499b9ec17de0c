// The temporary file beside the target: exclusive creation, complete writes, commit by rename;
// or the target written in place where a rename would lose what it is.
#include "platform/replacing_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "platform/link_target.h"
#include "platform/temporary_names.h"

namespace quintorel {
namespace {

[[noreturn]] void throwErrno(int error) { throw std::system_error(error, std::generic_category()); }

// Hands `data` to `call` (a write of what is left, returning its count) until all of it is
// taken: interrupted calls are retried and short ones continued.
template <typename Call>
void writeAll(std::span<const std::uint8_t> data, Call call) {
  while (!data.empty()) {
    const ssize_t n = call(data);
    if (n < 0) {
      if (errno == EINTR) continue;
      throwErrno(errno);
    }
    // A regular file that takes nothing will take nothing on a retry either.
    if (n == 0) throwErrno(ENOSPC);
    data = data.subspan(static_cast<std::size_t>(n));
  }
}

// Six letters or digits, different for every call even within one process.
std::string uniqueSuffix() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string suffix(6, '\0');
  for (char& c : suffix) c = kAlphabet[pick(generator)];
  return suffix;
}

// A clip is flushed to the disk before it replaces the target. Handing the disk each stretch as
// soon as it is written lets that happen while later frames are still being made, instead of
// all of it at the end.
constexpr std::uint64_t kWritebackStretch = 8 << 20;

// The new file `fd` takes over what the file at `replaced` had of its own: its owner, its
// permission bits and its group. None is a reason to fail: only root may give a file away,
// only a member of the group may give a file to it, and some file systems keep no
// permissions, which leaves both files alike anyway.
void carryOverAttributes(int fd, const std::filesystem::path& replaced) {
  struct stat status {};
  if (::stat(replaced.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  // Owner and group first: a change of either clears the set-ID bits the mode may carry.
  if (::fchown(fd, status.st_uid, status.st_gid) != 0 &&
      ::fchown(fd, static_cast<uid_t>(-1), status.st_gid) != 0) {
    // Kept by the user and the user's own group.
  }
  if (::fchmod(fd, status.st_mode & 07777) != 0) {
    // Left with the permissions of a new file.
  }
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

bool closedToNewFiles(const std::filesystem::path& folder) {
  return ::access(folder.c_str(), W_OK | X_OK) != 0 && errno == EACCES;
}

}  // namespace

ReplacingFile::ReplacingFile(std::filesystem::path target, FileOps& ops)
    : ops_(&ops), target_(std::move(target)), destination_(followLinks(target_)) {
  struct stat existing {};
  const bool exists = ::stat(destination_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  if (exists) {
    // A rename would pass by the file's own protection, which an open for writing meets.
    if (::access(destination_.c_str(), W_OK) != 0) throwErrno(errno);
    // A renamed file is a new one: the target's other names would keep the old content, and
    // only root could give the new one the target's owner.
    // Nor can a folder closed to new files take one beside it.
    if (existing.st_nlink > 1 || (existing.st_uid != ::geteuid() && ::geteuid() != 0) ||
        closedToNewFiles(folderOf(destination_))) {
      openInPlace();
      return;
    }
  }
  const std::filesystem::path folder = destination_.parent_path();
  removeStaleTemporaries(folder, *ops_);
  const std::string name = destination_.filename().string();
  // A clash with a leftover of another writer is possible, if unlikely: draw another name.
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::filesystem::path candidate = folder / temporaryName(name, uniqueSuffix());
    int fd;
    do {
      fd = ops_->open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      fd_ = fd;
      temporary_ = std::move(candidate);
      present_ = true;
      // Tells a later run that the file is being written and is not a leftover; an
      // unsupported lock only leaves the age to tell.
      (void)::flock(fd_, LOCK_EX | LOCK_NB);
      return;
    }
    if (errno != EEXIST) throwErrno(errno);
  }
  throwErrno(EEXIST);
}

void ReplacingFile::openInPlace() {
  int fd;
  do {
    fd = ops_->open(destination_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC, 0);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throwErrno(errno);
  fd_ = fd;
  inPlace_ = true;
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : ops_(other.ops_),
      target_(std::move(other.target_)),
      destination_(std::move(other.destination_)),
      temporary_(std::move(other.temporary_)),
      fd_(std::exchange(other.fd_, -1)),
      present_(std::exchange(other.present_, false)),
      synced_(other.synced_),
      inPlace_(other.inPlace_),
      end_(other.end_),
      droppedTo_(other.droppedTo_),
      handedToDisk_(other.handedToDisk_) {}

ReplacingFile& ReplacingFile::operator=(ReplacingFile&& other) noexcept {
  if (this != &other) {
    discard();
    ops_ = other.ops_;
    target_ = std::move(other.target_);
    destination_ = std::move(other.destination_);
    temporary_ = std::move(other.temporary_);
    fd_ = std::exchange(other.fd_, -1);
    present_ = std::exchange(other.present_, false);
    synced_ = other.synced_;
    inPlace_ = other.inPlace_;
    end_ = other.end_;
    droppedTo_ = other.droppedTo_;
    handedToDisk_ = other.handedToDisk_;
  }
  return *this;
}

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::write(std::span<const std::uint8_t> data) {
  if (fd_ < 0) throwErrno(EBADF);
  writeAll(data, [this](std::span<const std::uint8_t> rest) {
    const ssize_t n = ops_->write(fd_, rest.data(), rest.size());
    if (n > 0) end_ += static_cast<std::uint64_t>(n);
    return n;
  });
  if (end_ - handedToDisk_ >= kWritebackStretch) {
    // Only a head start: whatever fails here, the flush before the rename reports.
    ops_->startWriteback(fd_, static_cast<off_t>(handedToDisk_),
                         static_cast<off_t>(end_ - handedToDisk_));
    // A file this size is written once and read later, if at all: the stretch handed to the
    // disk one stretch ago leaves the cache rather than pushing other files out of it (the
    // ones being read to make it among them). Pages still on their way to the disk stay.
    if (handedToDisk_ > droppedTo_) {
      ops_->dropCached(fd_, static_cast<off_t>(droppedTo_),
                       static_cast<off_t>(handedToDisk_ - droppedTo_));
    }
    droppedTo_ = handedToDisk_;
    handedToDisk_ = end_;
  }
}

void ReplacingFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
  if (fd_ < 0) throwErrno(EBADF);
  writeAll(data, [this, &offset](std::span<const std::uint8_t> rest) {
    const ssize_t n = ops_->pwrite(fd_, rest.data(), rest.size(), static_cast<off_t>(offset));
    if (n > 0) offset += static_cast<std::uint64_t>(n);
    return n;
  });
}

void ReplacingFile::sync() {
  if (fd_ < 0) throwErrno(EBADF);
  if (!inPlace_) carryOverAttributes(fd_, destination_);
  int result;
  do {
    result = ops_->fsync(fd_);
  } while (result < 0 && errno == EINTR);
  if (result < 0) {
    const int error = errno;
    discard();
    throwErrno(error);
  }
  // The descriptor is gone after close() whatever it reports, and an interrupted close has
  // still released it on Linux: only a real error counts.
  result = ops_->close(std::exchange(fd_, -1));
  if (result < 0 && errno != EINTR) {
    const int error = errno;
    discard();
    throwErrno(error);
  }
  synced_ = true;
}

void ReplacingFile::replace() {
  if (!synced_) throwErrno(EBADF);
  if (inPlace_) return;
  int result;
  do {
    result = ops_->rename(temporary_.c_str(), destination_.c_str());
  } while (result < 0 && errno == EINTR);
  if (result < 0) {
    const int error = errno;
    discard();
    throwErrno(error);
  }
  present_ = false;
}

void ReplacingFile::commit() {
  sync();
  replace();
}

void ReplacingFile::discard() noexcept {
  const int savedErrno = errno;
  if (fd_ >= 0) ops_->close(std::exchange(fd_, -1));
  if (present_) {
    ops_->unlink(temporary_.c_str());
    present_ = false;
  }
  synced_ = false;
  errno = savedErrno;
}

}  // namespace quintorel
