// A file list's names, current item and directory as they were when taken: what work on
// another thread reads instead of the list control, which belongs to the window's thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "composition/name_list.h"

namespace quintorel {

class NameSnapshot : public NameList {
 public:
  NameSnapshot(std::filesystem::path directory, std::vector<std::string> names, int current = -1);
  // The names, current item and directory of `files` at this moment.
  explicit NameSnapshot(const NameList& files);
  // Only the current item of `files`, as the one name and current, or no name and none
  // current: all that Add one reads, without copying a long list.
  static NameSnapshot currentOf(const NameList& files);

  int count() const override { return static_cast<int>(names_.size()); }
  std::string text(int index) const override;
  int itemIndex() const override { return current_; }
  std::filesystem::path directory() const override { return directory_; }

 protected:
  std::filesystem::path directory_;
  std::vector<std::string> names_;
  int current_;
};

}  // namespace quintorel
