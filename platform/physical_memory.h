// How much memory the machine has.
#pragma once

#include <cstdint>

namespace quintorel {

// Bytes of physical memory, or 0 when the system does not say.
[[nodiscard]] std::uint64_t physicalMemory();

}  // namespace quintorel
