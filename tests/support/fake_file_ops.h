// A stand-in for the system calls under the AVI writer, for every test that needs one: each call
// goes to the system's, counted, unless the test has it fail, be interrupted, take part of a
// write or wait.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/file_ops.h"

namespace quintorel::test {

// The calls as a fault names them and as they are counted; write and pwrite are both writes.
enum class FileCall { Open, Write, Fsync, Writeback, Close, Rename };

// Which call fails, and how.
struct FileFault {
  FileCall call = FileCall::Write;
  int nth = 0;                // the call of that kind to fail, counted from 1; 0 fails none
  int error = 0;              // the errno it fails with
  bool andLater = false;      // every later call of that kind fails as well
  bool takesNothing = false;  // a write returns 0 instead of -1
};

class FakeFileOps final : public FileOps {
 public:
  FileFault fault;
  // Every other call, the first included, is interrupted (EINTR) before it does anything,
  // except startWriteback. A close has released its descriptor all the same, as on Linux.
  bool interruptEveryOther = false;
  // The first open finds its name taken (EEXIST), as by another writer's leftover.
  bool firstNameTaken = false;
  // How many of the bytes a write is given it takes; all of them when empty.
  std::function<std::size_t(std::size_t)> writeTakes;
  // Runs at the start of every open, on the opening thread: a test may hold the work there.
  std::function<void()> beforeOpen;
  // Runs as the fault strikes, for a test that notes how far the work had come.
  std::function<void()> onFault;
  // Runs after each open, write, fsync, close or rename the system made, naming it: a test
  // may act as if something happened while the call took its time.
  std::function<void(FileCall)> afterCall;

  int open(const char* path, int flags, mode_t mode) override;
  ssize_t write(int fd, const void* data, std::size_t size) override;
  ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) override;
  int fsync(int fd) override;
  int startWriteback(int fd, off_t offset, off_t size) override;
  int dropCached(int fd, off_t offset, off_t size) override;
  int close(int fd) override;
  int rename(const char* from, const char* to) override;

  // Calls of `call` that were not interrupted, the failed one included.
  int calls(FileCall call) const;
  bool faulted() const { return faulted_; }
  const std::set<int>& openDescriptors() const { return open_; }
  // The ranges startWriteback was given, as offset and size, refused ones included.
  const std::vector<std::pair<off_t, off_t>>& writebackRanges() const { return writeback_; }
  // The ranges dropCached was given, as offset and size.
  const std::vector<std::pair<off_t, off_t>>& droppedRanges() const { return dropped_; }

 private:
  bool interrupted();
  // Counts the call; true, with errno set, when the fault names it.
  bool failing(FileCall call);
  ssize_t writeResult() const { return fault.takesNothing ? 0 : -1; }
  std::size_t taken(std::size_t size) const { return writeTakes ? writeTakes(size) : size; }
  template <typename Result>
  Result made(FileCall call, Result result) const {
    if (afterCall) afterCall(call);
    return result;
  }

  std::map<FileCall, int> counts_;
  std::set<int> open_;
  std::vector<std::pair<off_t, off_t>> writeback_;
  std::vector<std::pair<off_t, off_t>> dropped_;
  int interruptible_ = 0;  // calls that may be interrupted, so far
  bool nameTakenOnce_ = false;
  bool faulted_ = false;
};

}  // namespace quintorel::test
