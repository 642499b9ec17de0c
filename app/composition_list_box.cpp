// The composition list BitmapListBox.
#include "app/composition_list_box.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <optional>
#include <utility>

#include "app/local_file_url.h"

namespace quintorel {

namespace {

// The local paths a drag carries, in its order; none when it carries anything else.
std::vector<std::filesystem::path> localPaths(const QMimeData* data) {
  std::vector<std::filesystem::path> paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    std::optional<std::filesystem::path> path = localFilePath(url);
    if (!path) return {};
    paths.push_back(std::move(*path));
  }
  return paths;
}

}  // namespace

CompositionListBox::CompositionListBox(QWidget* parent) : ListBox(parent, 12) {
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
}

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
  if (event->key() == Qt::Key_Delete && !(event->modifiers() & ~Qt::KeypadModifier)) {
    emit deleteKey();
    return;
  }
  ListBox::keyPressEvent(event);
}

void CompositionListBox::dragEnterEvent(QDragEnterEvent* event) {
  if (localPaths(event->mimeData()).empty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
}

void CompositionListBox::dragMoveEvent(QDragMoveEvent* event) {
  // Anywhere on the list: what is dropped always goes to its end.
  event->acceptProposedAction();
}

void CompositionListBox::dropEvent(QDropEvent* event) {
  std::vector<std::filesystem::path> paths = localPaths(event->mimeData());
  if (paths.empty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  emit pathsDropped(paths);
}

}  // namespace quintorel
