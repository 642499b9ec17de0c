// The box that shows long work: what is being done, how far it has come, and a button that
// cancels it. The work that shows it holds the input of every other window.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "composition/work_progress.h"

namespace quintorel {

class ProgressBox : public QDialog {
  Q_OBJECT
 public:
  explicit ProgressBox(QWidget* parent);

  // Shows `done` of `total` steps of `stage`. From WorkStage::Replacing on the work can no
  // longer stop: the box says so and the cancel button stays disabled.
  void showProgress(WorkStage stage, int done, int total);

  QLabel* Label;
  QProgressBar* Bar;
  QPushButton* CancelButton;

 signals:
  // The user asked for the work to stop: the button, Escape or the close box. Told once.
  void cancelRequested();

 protected:
  // Escape and the close box cancel, and the box stays until the work has stopped.
  void reject() override;

 private:
  bool cancelling_ = false;
  bool irrevocable_ = false;  // the work is past its point of no return
};

}  // namespace quintorel
