// Moving the selected entry of the composition list.
#include "composition/move_entry.h"

#include "composition/operations.h"

namespace quintorel {

bool canMoveSelected(const CompositionList& list, int offset) {
  const int from = list.itemIndex();
  // Summed in `long long` so that an `offset` far out of range cannot overflow `int` before the
  // bounds test.
  const long long to = static_cast<long long>(from) + offset;
  return from >= 0 && to >= 0 && to < list.count();
}

void moveSelected(CompositionList& list, int offset, StatusText& frameCount) {
  if (canMoveSelected(list, offset)) {
    const int from = list.itemIndex();
    // `canMoveSelected` has just shown that `from + offset` lies within the list, so this sum fits
    // in `int`.
    list.move(from, from + offset);
  }
  frameCount.setText(frameCountText(list.count()));
}

}  // namespace quintorel
