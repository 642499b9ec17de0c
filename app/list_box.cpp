// A list box with fixed item height and the events the handlers need.
#include "app/list_box.h"

#include <QByteArray>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace quintorel {

namespace {

// kNameRole keeps the name's raw bytes for name(); kIndentRole keeps the indent level, set only
// for indented items, so toInt() reads 0 for the others.
constexpr int kNameRole = Qt::UserRole;
constexpr int kIndentRole = Qt::UserRole + 1;
constexpr int kIndentStep = 8;  // pixels per level, as a directory list steps its names in

// Gives every row the height passed to ListBox, whatever the font, and widens the size hint by the
// indent. For example, indent 2 adds 2 × 8 = 16 pixels to the width.
class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  FixedHeightDelegate(QObject* parent, int height) : QStyledItemDelegate(parent), height_(height) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int indent = index.data(kIndentRole).toInt() * kIndentStep;
    return {QStyledItemDelegate::sizeHint(option, index).width() + indent, height_};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem shifted(option);
    // Moves the left edge by the same indent that sizeHint added, so the drawn text starts that
    // far in.
    shifted.rect.setLeft(option.rect.left() + index.data(kIndentRole).toInt() * kIndentStep);
    QStyledItemDelegate::paint(painter, shifted, index);
  }

 private:
  int height_;
};

}  // namespace

ListBox::ListBox(QWidget* parent, int itemHeight) : QListWidget(parent) {
  setItemDelegate(new FixedHeightDelegate(this, itemHeight));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShadow(QFrame::Sunken);
}

void ListBox::appendName(const std::string& name, int indent) {
  // Built from the size rather than up to a null, so every byte is kept. The shown text is decoded
  // as the system decodes file names, while name() returns the stored bytes unchanged.
  const QByteArray bytes(name.data(), static_cast<qsizetype>(name.size()));
  auto* item = new QListWidgetItem(QFile::decodeName(bytes));
  item->setData(kNameRole, bytes);
  // Stored only when nonzero; an item without it reads as indent 0.
  if (indent) item->setData(kIndentRole, indent);
  addItem(item);
}

std::string ListBox::name(int row) const {
  return item(row)->data(kNameRole).toByteArray().toStdString();
}

int ListBox::itemIndex() const {
  const QList<QListWidgetItem*> chosen = selectedItems();
  // Single selection leaves at most one selected item.
  return chosen.isEmpty() ? -1 : row(chosen.front());
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index,
                                                              const QEvent* event) const {
  // Qt lets Ctrl with a click or Space take the selection off the selected item; here every
  // change selects the item it concerns.
  const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
  // A click on empty space has an invalid index, so it changes nothing rather than clearing the
  // selection.
  if (command == QItemSelectionModel::NoUpdate || !index.isValid()) {
    return QItemSelectionModel::NoUpdate;
  }
  return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

void ListBox::mousePressEvent(QMouseEvent* event) {
  // Other buttons never reach Qt, so they neither select nor act.
  if (event->button() != Qt::LeftButton) return;
  QListWidget::mousePressEvent(event);
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  QListWidget::mouseReleaseEvent(event);
  // A release over empty space with nothing selected emits no click.
  if (itemIndex() >= 0) emit click();
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  QListWidget::mouseDoubleClickEvent(event);
  // Emitted whether or not the double-click fell on an item.
  emit dblClick();
}

void ListBox::keyPressEvent(QKeyEvent* event) {
  // Enter and Return are consumed here and never reach Qt's own handling.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    emit enterPressed();
    return;
  }
  const int before = itemIndex();
  QListWidget::keyPressEvent(event);
  // A key that leaves the selection where it was, such as Down on the last row, emits nothing.
  if (itemIndex() != before) emit selectionMovedByKey();
}

}  // namespace quintorel
