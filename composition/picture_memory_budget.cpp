// The picture memory budget from the environment and the machine.
#include "composition/picture_memory_budget.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/message_catalogue.h"
#include "platform/physical_memory.h"

namespace quintorel {

namespace {

constexpr std::uint64_t kMebibyte = std::uint64_t{1} << 20;
// The cap keeps `value * kMebibyte` within 64 bits: 2^40 × 2^20 = 2^60.
constexpr std::uint64_t kMaxMebibytes = std::uint64_t{1} << 40;  // a mebibyte count that still fits

std::optional<std::uint64_t> mebibytes(const char* setting) {
  if (!setting) return std::nullopt;
  const char* end = setting + std::strlen(setting);
  std::uint64_t value = 0;
  const auto [stop, error] = std::from_chars(setting, end, value);
  // Rejects empty text, trailing characters such as "512MB", a sign or a leading space, and values
  // above the cap. "512" passes and becomes 536870912 bytes.
  if (error != std::errc() || stop != end || stop == setting || value > kMaxMebibytes) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::uint64_t pictureMemoryBudget(const char* setting, std::uint64_t physical) {
  if (const auto value = mebibytes(setting)) return *value * kMebibyte;
  // For example, 16 GiB of physical memory gives an eighth of 2 GiB, so 1 GiB applies, while 4 GiB
  // gives 512 MiB.
  return std::min<std::uint64_t>(1024 * kMebibyte, physical / 8);
}

std::uint64_t pictureMemoryBudget() {
  const char* setting = std::getenv(kPictureMemoryVariable);
  // An unset variable falls back to the default silently. Only a value that is present but
  // unparsable is reported.
  if (setting && !mebibytes(setting)) {
    const std::string note = messageText(
        Message::of(MessageId::PictureMemoryNotANumber, kPictureMemoryVariable, setting),
        languageOfEnvironment());
    std::fprintf(stderr, "%s\n", note.c_str());
  }
  return pictureMemoryBudget(setting, physicalMemory());
}

}  // namespace quintorel
