// Sorting and emptying the composition list.
#include "composition/whole_list.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "composition/number_order.h"
#include "composition/operations.h"

namespace quintorel {

void sortEntriesByNumber(CompositionList& list, StatusText& frameCount) {
  const int n = list.count();
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) names.push_back(list.text(i));
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&names](int a, int b) {
    return numberOrderLess(names[static_cast<std::size_t>(a)], names[static_cast<std::size_t>(b)]);
  });
  // The list moves entries, never copies them: each place is filled in turn by moving its
  // entry up from wherever the earlier moves have left it.
  std::vector<int> placed(order.size());
  std::iota(placed.begin(), placed.end(), 0);
  for (int to = 0; to < n; ++to) {
    const auto at =
        std::find(placed.begin() + to, placed.end(), order[static_cast<std::size_t>(to)]);
    const int from = static_cast<int>(at - placed.begin());
    if (from != to) {
      list.move(from, to);
      std::rotate(placed.begin() + to, at, at + 1);
    }
  }
  frameCount.setText(frameCountText(list.count()));
}

void removeAll(CompositionList& list, StatusText& frameCount) {
  for (int i = list.count() - 1; i >= 0; --i) list.remove(i);
  frameCount.setText(frameCountText(list.count()));
}

}  // namespace quintorel
