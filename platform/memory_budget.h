// A number of bytes that threads take from and give back, never more than it holds.
#pragma once

#include <atomic>
#include <cstdint>

namespace quintorel {

class MemoryBudget {
 public:
  explicit MemoryBudget(std::uint64_t bytes) : capacity_(bytes), available_(bytes) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // Takes `bytes` when that many are left, all or nothing.
  [[nodiscard]] bool tryTake(std::uint64_t bytes);
  // Returns what an earlier tryTake() took.
  void giveBack(std::uint64_t bytes) { available_.fetch_add(bytes, std::memory_order_relaxed); }

  [[nodiscard]] std::uint64_t capacity() const { return capacity_; }
  [[nodiscard]] std::uint64_t available() const {
    return available_.load(std::memory_order_relaxed);
  }

 private:
  const std::uint64_t capacity_;
  std::atomic<std::uint64_t> available_;
};

}  // namespace quintorel
