// The input held back while work runs.
#include "app/input_hold.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <utility>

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

InputHold::Beep& beepHook() {
  static InputHold::Beep hook;
  return hook;
}

void beep() {
  if (beepHook()) {
    beepHook()();
  } else {
    QApplication::beep();
  }
}

// A press the user made, as opposed to its release or a repeat: what gets one beep.
bool isPress(const QEvent* event) {
  if (event->type() == QEvent::KeyPress)
    return !static_cast<const QKeyEvent*>(event)->isAutoRepeat();
  return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
}

}  // namespace

InputHold::InputHold(std::function<void()> closeRequested)
    : closeRequested_(std::move(closeRequested)) {
  QCoreApplication::instance()->installEventFilter(this);
}

InputHold::Beep InputHold::setBeep(Beep beep) { return std::exchange(beepHook(), std::move(beep)); }

InputHold::~InputHold() { QCoreApplication::instance()->removeEventFilter(this); }

bool InputHold::eventFilter(QObject* watched, QEvent* event) {
  if (!isUserInput(event->type()) || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (exception_ && widget->window() == exception_) return false;
  if (event->type() == QEvent::Close && widget->isWindow()) {
    requestClose(widget);
  } else if (event->type() == QEvent::MouseButtonRelease &&
             widget->property(kClosesWindow).toBool() &&
             widget->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
    requestClose(widget->window());
  } else if (isPress(event) && !widget->property(kClosesWindow).toBool()) {
    beep();
  }
  if (event->type() == QEvent::Close) {
    // A close event left accepted would close the window all the same.
    event->ignore();
  } else {
    // Taken here: an ignored key or click would go on to the widget's parents.
    event->accept();
  }
  return true;
}

void InputHold::requestClose(QWidget* window) {
  if (toClose_) return;
  toClose_ = window;
  if (closeRequested_) closeRequested_();
}

}  // namespace quintorel
