// The in-memory composition list.
#include "composition/entry_list.h"

#include <utility>

#include "composition/list_index.h"
#include "composition/vector_move.h"
#include "platform/error.h"
#include "platform/messages.h"

namespace quintorel {

// Each name and picture is copied in order, but the selection is not: the copy starts with no
// entry selected and the default capacity, whatever the source had.
EntryList EntryList::copyOf(const CompositionList& list) {
  EntryList copy;
  const int n = list.count();
  copy.entries_.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) copy.entries_.push_back({list.text(i), list.object(i)});
  return copy;
}

std::string EntryList::text(int index) const {
  checkListIndex(index, count());
  return entries_[static_cast<std::size_t>(index)].name;
}

const Bitmap& EntryList::object(int index) const {
  checkListIndex(index, count());
  return entries_[static_cast<std::size_t>(index)].picture;
}

void EntryList::append(const std::string& text, Bitmap picture) {
  // Refuses once the count reaches `capacity_`. For example, with a capacity of 2 and two entries,
  // a third append throws, and the by-value `picture` is dropped with nothing appended.
  if (entries_.size() >= capacity_) throw Error(std::string(messages::kCannotInsertLine));
  entries_.push_back({text, std::move(picture)});
}

void EntryList::remove(int index) {
  checkListIndex(index, count());
  entries_.erase(entries_.begin() + index);
  // Keeps `selected_` on the same entry. Removing index 2 while 5 is selected makes it 4, and
  // removing the selected entry clears the selection.
  if (selected_ == index) {
    selected_ = -1;
  } else if (selected_ > index) {
    --selected_;
  }
}

void EntryList::move(int from, int to) {
  checkListIndex(from, count());
  checkListIndex(to, count());
  moveElement(entries_, from, to);
  // Follows the shifted entries. Moving 1 to 4 slides entries 2..4 down, so a selection at 3
  // becomes 2. Moving 4 to 1 slides 1..3 up, so a selection at 2 becomes 3.
  if (selected_ == from) {
    selected_ = to;
  } else if (from < selected_ && selected_ <= to) {
    --selected_;
  } else if (to <= selected_ && selected_ < from) {
    ++selected_;
  }
}

void EntryList::select(int index) {
  // -1 skips the index check, since it means no selection.
  if (index != -1) checkListIndex(index, count());
  selected_ = index;
}

}  // namespace quintorel
