// Room for a file's content. Loading many large files is dominated by faulting in fresh pages
// one at a time, so large blocks are mapped with their pages populated up front. Small blocks,
// and any the system will not map (too many mappings), come from the heap.
#include "platform/file_bytes.h"

#include <sys/mman.h>

#include <new>

namespace quintorel {

namespace {

constexpr std::size_t kMapAtLeast = 256 * 1024;

}  // namespace

std::shared_ptr<FileBytes> FileBytes::allocate(std::size_t size,
                                               std::shared_ptr<MemoryBudget> takenFrom) {
  std::unique_ptr<FileBytes> block;
  try {
    block.reset(new FileBytes(size, takenFrom));
  } catch (...) {
    if (takenFrom) takenFrom->giveBack(size);
    throw;
  }
  if (size >= kMapAtLeast) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p != MAP_FAILED) {
      block->data_ = static_cast<std::uint8_t*>(p);
      block->mapped_ = true;
    }
  }
  if (!block->data_) block->data_ = new std::uint8_t[size == 0 ? 1 : size];
  return block;
}

FileBytes::~FileBytes() {
  if (mapped_) {
    ::munmap(data_, size_);
  } else {
    delete[] data_;
  }
  if (takenFrom_) takenFrom_->giveBack(size_);
}

}  // namespace quintorel
