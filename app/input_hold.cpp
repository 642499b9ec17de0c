// The input held back while work runs.
#include "app/input_hold.h"

#include <QCoreApplication>
#include <QEvent>

namespace quintorel {

namespace {

// What a user does to a window; painting, timers, hovering and the like go on.
bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    // The close box and Alt+F4: the window stays until its work has ended.
    case QEvent::Close: return true;
    default: return false;
  }
}

}  // namespace

InputHold::InputHold() { QCoreApplication::instance()->installEventFilter(this); }

InputHold::~InputHold() { QCoreApplication::instance()->removeEventFilter(this); }

bool InputHold::eventFilter(QObject* watched, QEvent* event) {
  if (!isUserInput(event->type()) || !watched->isWidgetType()) return false;
  const auto* widget = static_cast<QWidget*>(watched);
  if (exception_ && widget->window() == exception_) return false;
  // A close event left accepted would close the window all the same.
  event->ignore();
  return true;
}

}  // namespace quintorel
