// How many bytes of picture content the window's composition list holds before it holds
// further pictures by reference to their files.
#pragma once

#include <cstdint>

namespace quintorel {

inline constexpr const char* kPictureMemoryVariable = "QUINTOREL_PICTURE_MEMORY_MIB";

// `setting` (the environment variable's value, or null) when it is a whole number of
// mebibytes; otherwise the less of 1 GiB and an eighth of `physicalMemory`.
[[nodiscard]] std::uint64_t pictureMemoryBudget(const char* setting, std::uint64_t physicalMemory);

// The same for this process's environment and machine. A setting that is not a whole number
// is reported on standard error and left aside.
[[nodiscard]] std::uint64_t pictureMemoryBudget();

}  // namespace quintorel
