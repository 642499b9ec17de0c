// The list-index error: what a list fails with when asked for an item it does not have.
#pragma once

#include <string>

#include "platform/error.h"
#include "platform/messages.h"

namespace quintorel {

// Throws Error with the list-index message unless 0 <= index < count.
inline void checkListIndex(int index, int count) {
  if (index < 0 || index >= count) throw Error(std::string(messages::kListIndex));
}

}  // namespace quintorel
