// Moving the selected entry of the composition list one place up or down.
#pragma once

#include "composition/composition_list.h"
#include "composition/status_text.h"

namespace quintorel {

// Moves the selected entry `offset` places (-1 up, +1 down), the selection following it, when
// there is an entry and a place for it there; otherwise the list stays as it is. Refreshes the
// frame-count text either way, as the other operations do.
void moveSelected(CompositionList& list, int offset, StatusText& frameCount);

// Whether moveSelected would move an entry: one is selected and `offset` stays in the list.
[[nodiscard]] bool canMoveSelected(const CompositionList& list, int offset);

}  // namespace quintorel
