// The operations on the whole composition list: sorting it by number and emptying it.
#pragma once

#include "composition/composition_list.h"
#include "composition/status_text.h"

namespace quintorel {

// Puts the entries in the order by number of their names (numberOrderLess), entries of equal
// names keeping their order; the selected entry stays selected. Refreshes the frame-count text.
void sortEntriesByNumber(CompositionList& list, StatusText& frameCount);

// Removes every entry, leaving the preview as removing the selected entry leaves it, and
// refreshes the frame-count text.
void removeAll(CompositionList& list, StatusText& frameCount);

}  // namespace quintorel
