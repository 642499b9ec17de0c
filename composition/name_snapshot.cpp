// Taking a file list's names.
#include "composition/name_snapshot.h"

#include <utility>

#include "composition/list_index.h"

namespace quintorel {

NameSnapshot::NameSnapshot(std::filesystem::path directory, std::vector<std::string> names,
                           int current)
    : directory_(std::move(directory)), names_(std::move(names)), current_(current) {}

// Reads the directory, the current index and every text through the list's own interface, so the
// snapshot no longer depends on the control afterwards.
NameSnapshot::NameSnapshot(const NameList& files)
    : directory_(files.directory()), current_(files.itemIndex()) {
  const int n = files.count();
  names_.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) names_.push_back(files.text(i));
}

NameSnapshot NameSnapshot::currentOf(const NameList& files) {
  const int current = files.itemIndex();
  // With nothing current, the result is an empty list with -1. Otherwise it is a one-name list
  // with current 0, so `text(itemIndex())` still yields the source's current name.
  if (current < 0) return {files.directory(), {}, -1};
  return {files.directory(), {files.text(current)}, 0};
}

std::string NameSnapshot::text(int index) const {
  checkListIndex(index, count());
  return names_[static_cast<std::size_t>(index)];
}

}  // namespace quintorel
