// A block of bytes that holds a whole file's content, shared by every copy of a picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/memory_budget.h"

namespace quintorel {

class FileBytes {
 public:
  // Uninitialised room for `size` bytes. Throws std::bad_alloc when there is none. When
  // `takenFrom` is given, `size` bytes have been taken from it for this block: they go back
  // when the block is freed, or at once when it cannot be had.
  static std::shared_ptr<FileBytes> allocate(std::size_t size,
                                             std::shared_ptr<MemoryBudget> takenFrom = nullptr);

  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes();

  std::span<std::uint8_t> bytes() { return {data_, size_}; }
  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

 private:
  // Owns the share from the start, so that every way out of allocate() gives it back.
  FileBytes(std::size_t size, std::shared_ptr<MemoryBudget> takenFrom)
      : size_(size), takenFrom_(std::move(takenFrom)) {}

  std::uint8_t* data_ = nullptr;
  std::size_t size_;
  bool mapped_ = false;                      // from mmap (given back with munmap), else new[]
  std::shared_ptr<MemoryBudget> takenFrom_;  // holds size_ bytes of it while the block lives
};

}  // namespace quintorel
