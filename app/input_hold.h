// Holding back the user's input to the application's windows while work runs, so that no
// operation can start while another has not ended; only the window let through answers.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace quintorel {

class InputHold final : public QObject {
 public:
  // Holds input from now until destruction; `exception`, once set, still gets its own.
  InputHold();
  ~InputHold() override;
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;

  void letThrough(QWidget* window) { exception_ = window; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> exception_;
};

}  // namespace quintorel
