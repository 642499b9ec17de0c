// A new file written under a temporary name beside its target and renamed over the target
// only when it is complete; or, where that cannot keep what the target is, the target itself
// rewritten.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/file_ops.h"

namespace quintorel {

// Move-only owner of the file being written. Every failure throws std::system_error carrying
// the errno of the call that failed; the caller turns it into its own message. Interrupted
// calls are retried and short writes continued here, so FileOps stays a plain image of the
// system.
class ReplacingFile {
 public:
  // A target that is a symbolic link names the file the link leads to: that file is replaced
  // and the link kept. An existing target the user may not write is refused (EACCES) before
  // anything is made. Otherwise the new file is ".<name>.quintorel-XXXXXX.tmp" beside it,
  // made exclusively with mode 0666 under the umask so that the renamed file gets the
  // permissions of any new file, and locked while it is written; leftovers of that name which
  // nobody holds and that are over a day old are removed first. Where a file beside the target
  // cannot be made (a folder the user may not write to), or where renaming one over the target
  // would lose what the target is (other hard links, another owner), the target itself is
  // truncated and written in place: it keeps owner, links and permissions, but a failure
  // part-way leaves it damaged.
  ReplacingFile(std::filesystem::path target, FileOps& ops);
  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&& other) noexcept;
  // Closes and removes the temporary file unless replace() succeeded; never throws.
  ~ReplacingFile();

  // Appends all of `data` at the current end.
  void write(std::span<const std::uint8_t> data);
  // Overwrites bytes already written, at `offset` from the start.
  void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data);
  // Gives the new file the owner and permission bits of the file it replaces (and its group,
  // where the system allows it), flushes it to the disk and closes it. On failure the file is
  // discarded and the target left as it was.
  void sync();
  // Renames the synced file over the target: the step after which the old file is gone. On
  // failure the temporary file is removed and the target left as it was. Written in place,
  // the target is the file already, and nothing is left to do.
  void replace();
  // sync(), then replace().
  void commit();
  // Closes and removes the temporary file now; the object is finished with. A target written
  // in place is closed as far as it was written.
  void discard() noexcept;

  // The path as given, which messages name.
  const std::filesystem::path& target() const { return target_; }
  // True when the target itself is written, not a file beside it.
  bool inPlace() const { return inPlace_; }

 private:
  // Opens the target itself for writing, emptied.
  void openInPlace();

  FileOps* ops_;
  std::filesystem::path target_;
  std::filesystem::path destination_;  // the file replaced: the target, its links followed
  std::filesystem::path temporary_;
  int fd_ = -1;
  bool present_ = false;            // the temporary file exists and is ours to remove
  bool synced_ = false;             // sync() succeeded: the file is closed and on the disk
  bool inPlace_ = false;            // the target itself is written
  std::uint64_t end_ = 0;           // bytes appended so far
  std::uint64_t droppedTo_ = 0;     // of those, how many have left the cache
  std::uint64_t handedToDisk_ = 0;  // of those, how many the disk has been told to write
};

}  // namespace quintorel
