// A file list over one directory, read once when it is made, as the file list reads its
// directory when the directory changes and not when the directory's content does.
#pragma once

#include <filesystem>

#include "composition/name_snapshot.h"

namespace quintorel {

class DirectoryFileList final : public NameSnapshot {
 public:
  explicit DirectoryFileList(const std::filesystem::path& directory);

  // Makes `index` the current item; -1 for none.
  void setItemIndex(int index) { current_ = index; }
};

}  // namespace quintorel
