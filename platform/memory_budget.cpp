// Taking bytes from a budget shared by threads.
#include "platform/memory_budget.h"

namespace quintorel {

bool MemoryBudget::tryTake(std::uint64_t bytes) {
  std::uint64_t left = available_.load(std::memory_order_relaxed);
  do {
    if (bytes > left) return false;
  } while (!available_.compare_exchange_weak(left, left - bytes, std::memory_order_relaxed));
  return true;
}

}  // namespace quintorel
