// What the add operations need of the file list: its names, its current item and the
// directory whose files it lists.
#pragma once

#include <filesystem>

#include "composition/list_control.h"

namespace quintorel {

class NameList : public ListControl {
 public:
  // The directory the names are opened in.
  virtual std::filesystem::path directory() const = 0;
};

}  // namespace quintorel
