// The composition list BitmapListBox: a list box whose entries can be moved with Ctrl+Up and
// Ctrl+Down and that asks for its menu on a right-click.
#pragma once

#include <QPoint>

#include "app/list_box.h"

namespace quintorel {

class CompositionListBox : public ListBox {
  Q_OBJECT
 public:
  explicit CompositionListBox(QWidget* parent) : ListBox(parent, 12) {}

 signals:
  // Ctrl+Up (-1) or Ctrl+Down (+1): the selected entry is to move that many places.
  void moveKey(int offset);
  // A right-click on an entry, at `globalPos` on the screen, after it has selected the entry
  // and reported that as a click.
  void contextPopup(const QPoint& globalPos);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quintorel
