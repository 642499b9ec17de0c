// What every list control gives the operations: the texts of its items and its current item.
#pragma once

#include <string>

namespace quintorel {

class ListControl {
 public:
  virtual ~ListControl() = default;
  virtual int count() const = 0;
  // Throws Error with the list-index message outside 0 .. count() - 1.
  virtual std::string text(int index) const = 0;
  // The current item, or -1 when there is none.
  virtual int itemIndex() const = 0;
};

}  // namespace quintorel
