// The system's own file calls behind FileOps.
#include "platform/file_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace quintorel {

// The mode is always passed, and open(2) ignores it unless the flags create a file.
int FileOps::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

ssize_t FileOps::write(int fd, const void* data, std::size_t size) {
  return ::write(fd, data, size);
}

ssize_t FileOps::pwrite(int fd, const void* data, std::size_t size, off_t offset) {
  return ::pwrite(fd, data, size, offset);
}

int FileOps::fsync(int fd) { return ::fsync(fd); }
int FileOps::startWriteback(int fd, off_t offset, off_t size) {
  // This is Linux's sync_file_range. It fails with -1 and errno, like the others.
  return ::sync_file_range(fd, offset, size, SYNC_FILE_RANGE_WRITE);
}

int FileOps::dropCached(int fd, off_t offset, off_t size) {
  return ::posix_fadvise(fd, offset, size, POSIX_FADV_DONTNEED);
}

int FileOps::close(int fd) { return ::close(fd); }

// std::rename replaces an existing target atomically on POSIX systems.
int FileOps::rename(const char* from, const char* to) { return std::rename(from, to); }

int FileOps::unlink(const char* path) { return ::unlink(path); }

FileOps& FileOps::system() {
  // This function-local static is built on the first call and lives until the process exits.
  static FileOps ops;
  return ops;
}

}  // namespace quintorel
