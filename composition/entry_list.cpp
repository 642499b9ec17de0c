// The in-memory composition list.
#include "composition/entry_list.h"

#include <utility>

#include "composition/vector_move.h"
#include "platform/error.h"
#include "platform/messages.h"

namespace quintorel {

void EntryList::checkIndex(int index) const {
  if (index < 0 || index >= count()) throw Error(std::string(messages::kListIndex));
}

EntryList EntryList::copyOf(const CompositionList& list) {
  EntryList copy;
  const int n = list.count();
  copy.entries_.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) copy.entries_.push_back({list.text(i), list.object(i)});
  return copy;
}

std::string EntryList::text(int index) const {
  checkIndex(index);
  return entries_[static_cast<std::size_t>(index)].name;
}

const Bitmap& EntryList::object(int index) const {
  checkIndex(index);
  return entries_[static_cast<std::size_t>(index)].picture;
}

void EntryList::append(const std::string& text, Bitmap picture) {
  if (entries_.size() >= capacity_) throw Error(std::string(messages::kCannotInsertLine));
  entries_.push_back({text, std::move(picture)});
}

void EntryList::remove(int index) {
  checkIndex(index);
  entries_.erase(entries_.begin() + index);
  if (selected_ == index) selected_ = -1;
  else if (selected_ > index) --selected_;
}

void EntryList::move(int from, int to) {
  checkIndex(from);
  checkIndex(to);
  moveElement(entries_, from, to);
  if (selected_ == from) {
    selected_ = to;
  } else if (from < selected_ && selected_ <= to) {
    --selected_;
  } else if (to <= selected_ && selected_ < from) {
    ++selected_;
  }
}

void EntryList::select(int index) {
  if (index != -1) checkIndex(index);
  selected_ = index;
}

}  // namespace quintorel
