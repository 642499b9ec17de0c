// The order by number.
#include "composition/number_order.h"

#include <algorithm>

namespace quintorel {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

unsigned char foldCase(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// The run of digits starting at `at`, without its leading zeros; `at` moves past the run.
std::string_view numberAt(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && isDigit(text[at])) ++at;
  std::size_t first = start;
  while (first + 1 < at && text[first] == '0') ++first;
  return text.substr(first, at - first);
}

int compareByNumber(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      // Without leading zeros, the longer number is the larger; equal lengths compare as text.
      const std::string_view x = numberAt(a, i), y = numberAt(b, j);
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (const int c = x.compare(y); c != 0) return c;
      continue;
    }
    const unsigned char x = foldCase(a[i]), y = foldCase(b[j]);
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

bool numberOrderLess(std::string_view a, std::string_view b) {
  const int c = compareByNumber(a, b);
  return c != 0 ? c < 0 : a < b;
}

void sortByNumber(std::vector<std::string>& names) {
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return numberOrderLess(a, b);
  });
}

std::optional<std::pair<std::string, std::string>> firstOutOfNumberOrder(
    const std::vector<std::string>& names) {
  for (std::size_t i = 1; i < names.size(); ++i) {
    if (numberOrderLess(names[i], names[i - 1])) return std::pair{names[i - 1], names[i]};
  }
  return std::nullopt;
}

}  // namespace quintorel
