// Moving one element of a vector to another position, the elements between closing up.
#pragma once

#include <algorithm>
#include <vector>

namespace quintorel {

// `from` and `to` must both be positions of `items`.
template <typename T>
void moveElement(std::vector<T>& items, int from, int to) {
  const auto at = [&items](int index) { return items.begin() + index; };
  if (from < to) {
    std::rotate(at(from), at(from + 1), at(to + 1));
  } else {
    std::rotate(at(to), at(from), at(from + 1));
  }
}

}  // namespace quintorel
