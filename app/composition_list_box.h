// The composition list BitmapListBox: a list box whose entries can be moved with Ctrl+Up and
// Ctrl+Down, that asks for its menu on a right-click, and that takes files and folders dropped
// from a file manager.
#pragma once

#include <QPoint>
#include <filesystem>
#include <vector>

#include "app/list_box.h"

namespace quintorel {

class CompositionListBox : public ListBox {
  Q_OBJECT
 public:
  explicit CompositionListBox(QWidget* parent);

 signals:
  // Ctrl+Up (-1) or Ctrl+Down (+1): the selected entry is to move that many places.
  void moveKey(int offset);
  // Delete: the selected entry is to be removed.
  void deleteKey();
  // A right-click on an entry, at `globalPos` on the screen, after it has selected the entry
  // and reported that as a click.
  void contextPopup(const QPoint& globalPos);
  // Local files and folders dropped on the list, in the order the drop lists them.
  void pathsDropped(const std::vector<std::filesystem::path>& paths);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

}  // namespace quintorel
