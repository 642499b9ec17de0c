// Holding back the user's input to the application's windows while work runs, so that no
// operation can start while another has not ended; only the window let through answers.
// Nothing held is lost without a word: a request to close a window is remembered, and a key or
// a click is refused with a beep.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace quintorel {

class InputHold final : public QObject {
 public:
  // A widget with this property set to true (the exit button) asks to close its window when
  // clicked, and is held as a close request.
  static constexpr const char* kClosesWindow = "quintorelClosesWindow";

  // Holds input from now until destruction; `exception`, once set, still gets its own.
  // `closeRequested` is told of the first request to close a window while input is held.
  explicit InputHold(std::function<void()> closeRequested = {});
  ~InputHold() override;
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;

  void letThrough(QWidget* window) { exception_ = window; }
  // The window the user asked to close while input was held, if any.
  QWidget* windowToClose() const { return toClose_; }

  // What a refused key or click sounds like: QApplication::beep unless a test listens. An
  // empty function restores it; returns the one in place before.
  using Beep = std::function<void()>;
  static Beep setBeep(Beep beep);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void requestClose(QWidget* window);

  QPointer<QWidget> exception_;
  QPointer<QWidget> toClose_;
  std::function<void()> closeRequested_;
};

}  // namespace quintorel
