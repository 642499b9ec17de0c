// Placing a window within the screen.
#include "app/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace quintorel {

QPoint placedWithin(QPoint wanted, const QRect& frame, const QRect& available) {
  // Each axis on its own: left and top win when the window cannot fit, so its title bar and
  // its system menu stay reachable.
  const auto fit = [](int position, int start, int length, int areaStart, int areaLength) {
    const int overRight = start + length - (areaStart + areaLength);
    if (overRight > 0) position -= overRight, start -= overRight;
    if (start < areaStart) position += areaStart - start;
    return position;
  };
  return {fit(wanted.x(), frame.x(), frame.width(), available.x(), available.width()),
          fit(wanted.y(), frame.y(), frame.height(), available.y(), available.height())};
}

namespace {

void placeOnScreen(QWidget& window, QPoint wanted) {
  QScreen* screen = QGuiApplication::screenAt(wanted);
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // Before the window exists its frame is not known: the client area stands for it.
  const QRect frame = window.isVisible() ? window.frameGeometry() : QRect(wanted, window.size());
  window.move(placedWithin(wanted, frame, screen->availableGeometry()));
}

// Places the window again when it is first shown, its frame known by then.
class PlacementOnShow final : public QObject {
 public:
  PlacementOnShow(QWidget& window, QPoint wanted) : QObject(&window), wanted_(wanted) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* window = static_cast<QWidget*>(watched);
      window->move(wanted_);
      placeOnScreen(*window, wanted_);
      deleteLater();
    }
    return false;
  }

 private:
  QPoint wanted_;
};

}  // namespace

void moveOntoScreen(QWidget& window, QPoint wanted) {
  window.move(wanted);
  placeOnScreen(window, wanted);
  if (!window.isVisible()) window.installEventFilter(new PlacementOnShow(window, wanted));
}

}  // namespace quintorel
