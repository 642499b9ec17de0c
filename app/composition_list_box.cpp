// The composition list BitmapListBox.
#include "app/composition_list_box.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace quintorel {

void CompositionListBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) {
    ListBox::mousePressEvent(event);
    return;
  }
  // Off the entries a right-click does nothing; on one it chooses what the menu acts on.
  const QPoint at = event->position().toPoint();
  QListWidgetItem* entry = itemAt(at);
  if (!entry) return;
  setCurrentItem(entry);
  emit click();
  emit contextPopup(viewport()->mapToGlobal(at));
}

void CompositionListBox::keyPressEvent(QKeyEvent* event) {
  const bool up = event->key() == Qt::Key_Up, down = event->key() == Qt::Key_Down;
  if ((up || down) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
    emit moveKey(up ? -1 : 1);
    return;
  }
  ListBox::keyPressEvent(event);
}

}  // namespace quintorel
