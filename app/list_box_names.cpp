// The file list's names for the add operations.
#include "app/list_box_names.h"

#include "composition/list_index.h"

namespace quintorel {

std::string ListBoxNames::text(int index) const {
  checkListIndex(index, count());
  return box_.name(index);
}

}  // namespace quintorel
