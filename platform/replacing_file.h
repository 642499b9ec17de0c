// A new file written under a temporary name beside its target and renamed over the target
// only when it is complete.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/file_ops.h"

namespace quintorel {

// Move-only owner of the temporary file. Every failure throws std::system_error carrying the
// errno of the call that failed; the caller turns it into its own message. Interrupted calls
// are retried and short writes continued here, so FileOps stays a plain image of the system.
class ReplacingFile {
 public:
  // Creates ".<name>.XXXXXX.tmp" beside the file the target names, exclusively and with mode
  // 0666 under the umask, so that the renamed file gets the permissions of any new file. A
  // target that is a symbolic link names the file the link leads to: that file is replaced
  // and the link kept.
  ReplacingFile(std::filesystem::path target, FileOps& ops);
  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&& other) noexcept;
  // Closes and removes the temporary file unless commit() succeeded; never throws.
  ~ReplacingFile();

  // Appends all of `data` at the current end.
  void write(std::span<const std::uint8_t> data);
  // Overwrites bytes already written, at `offset` from the start.
  void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data);
  // Gives the new file the permission bits of the file it replaces (and its group, where the
  // system allows it), flushes it to the disk, closes it and renames it over that file. On
  // failure the temporary file is removed and the target left as it was.
  void commit();
  // Closes and removes the temporary file now; the object is finished with.
  void discard() noexcept;

  // The path as given, which messages name.
  const std::filesystem::path& target() const { return target_; }

 private:
  FileOps* ops_;
  std::filesystem::path target_;
  std::filesystem::path destination_;  // the file replaced: the target, its links followed
  std::filesystem::path temporary_;
  int fd_ = -1;
  bool present_ = false;            // the temporary file exists and is ours to remove
  std::uint64_t end_ = 0;           // bytes appended so far
  std::uint64_t droppedTo_ = 0;     // of those, how many have left the cache
  std::uint64_t handedToDisk_ = 0;  // of those, how many the disk has been told to write
};

}  // namespace quintorel
