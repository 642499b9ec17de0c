// What the operations need of the list control that holds the composition list: entries of a
// name and the picture loaded for it, in appending order.
#pragma once

#include <string>

#include "composition/list_control.h"
#include "platform/bitmap.h"

namespace quintorel {

// The entries' names are the items' texts; the current entry is the selected one.
class CompositionList : public ListControl {
 public:
  // Throws Error with the list-index message outside 0 .. count() - 1.
  virtual const Bitmap& object(int index) const = 0;
  // Appends at the end. Throws Error "行を挿入できません" when the control refuses the item;
  // the picture is then released and nothing is appended.
  virtual void append(const std::string& text, Bitmap picture) = 0;
  // Deletes the entry at `index`, releasing its picture. Removing the selected entry leaves
  // no entry selected.
  virtual void remove(int index) = 0;
  // Moves the entry at `from` to position `to`, the entries between closing up; whichever
  // entry was selected stays selected. Both must be positions of entries (list-index error).
  virtual void move(int from, int to) = 0;
  virtual bool selected(int index) const = 0;
};

}  // namespace quintorel
