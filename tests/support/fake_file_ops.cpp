// The system calls under the AVI writer, each passed on to the system's unless a test disturbs it.
#include "tests/support/fake_file_ops.h"

#include <cerrno>

namespace quintorel::test {

int FakeFileOps::open(const char* path, int flags, mode_t mode) {
  // beforeOpen runs before anything else, even on the open that finds its name taken or is
  // interrupted.
  if (beforeOpen) beforeOpen();
  // The taken name strikes once, before the interruption check and before failing(), so that open
  // is never counted.
  if (firstNameTaken && !nameTakenOnce_) {
    nameTakenOnce_ = true;
    errno = EEXIST;
    return -1;
  }
  // Interruption comes first, and an interrupted call skips failing() and is not counted.
  if (interrupted() || failing(FileCall::Open)) return -1;
  const int fd = FileOps::open(path, flags, mode);
  if (fd >= 0) open_.insert(fd);
  return made(FileCall::Open, fd);
}

ssize_t FakeFileOps::write(int fd, const void* data, std::size_t size) {
  if (interrupted()) return -1;
  if (failing(FileCall::Write)) return writeResult();
  // writeTakes can pass fewer bytes to the system, which gives a short write.
  return made(FileCall::Write, FileOps::write(fd, data, taken(size)));
}

ssize_t FakeFileOps::pwrite(int fd, const void* data, std::size_t size, off_t offset) {
  if (interrupted()) return -1;
  if (failing(FileCall::Write)) return writeResult();
  return made(FileCall::Write, FileOps::pwrite(fd, data, taken(size), offset));
}

int FakeFileOps::fsync(int fd) {
  if (interrupted() || failing(FileCall::Fsync)) return -1;
  return made(FileCall::Fsync, FileOps::fsync(fd));
}

int FakeFileOps::startWriteback(int fd, off_t offset, off_t size) {
  // The range is recorded before the fault check. This call is never interrupted and never runs
  // afterCall.
  writeback_.emplace_back(offset, size);
  if (failing(FileCall::Writeback)) return -1;
  return FileOps::startWriteback(fd, offset, size);
}

int FakeFileOps::dropCached(int fd, off_t offset, off_t size) {
  dropped_.emplace_back(offset, size);
  return FileOps::dropCached(fd, offset, size);
}

int FakeFileOps::close(int fd) {
  // As on Linux, a close that reports an error has released the descriptor all the same.
  open_.erase(fd);
  // The system close runs before the interruption and fault checks, so the descriptor is released
  // even when -1 is returned.
  const int result = FileOps::close(fd);
  if (interrupted() || failing(FileCall::Close)) return -1;
  return made(FileCall::Close, result);
}

int FakeFileOps::rename(const char* from, const char* to) {
  if (interrupted() || failing(FileCall::Rename)) return -1;
  return made(FileCall::Rename, FileOps::rename(from, to));
}

int FakeFileOps::calls(FileCall call) const {
  const auto it = counts_.find(call);
  return it == counts_.end() ? 0 : it->second;
}

bool FakeFileOps::interrupted() {
  // The counter advances only when interruptEveryOther is set. Odd counts (the 1st, 3rd and so on)
  // are interrupted.
  if (!interruptEveryOther || ++interruptible_ % 2 == 0) return false;
  errno = EINTR;
  return true;
}

bool FakeFileOps::failing(FileCall call) {
  const int nth = ++counts_[call];
  if (call != fault.call || fault.nth == 0) return false;
  // Example: nth 2 with andLater fails the second call of that kind and every later one; without
  // andLater, only the second fails.
  if (nth != fault.nth && !(fault.andLater && nth > fault.nth)) return false;
  faulted_ = true;
  if (onFault) onFault();
  errno = fault.error;
  return true;
}

}  // namespace quintorel::test
