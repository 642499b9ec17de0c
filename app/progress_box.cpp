// The progress box of long work.
#include "app/progress_box.h"

#include <QCoreApplication>

#include "app/form_font.h"

namespace quintorel {

namespace {

QString stageText(WorkStage stage) {
  switch (stage) {
    case WorkStage::Adding: return ProgressBox::tr("Adding bitmap files to the composition list");
    case WorkStage::Checking: return ProgressBox::tr("Checking the bitmap files");
    case WorkStage::Writing: return ProgressBox::tr("Writing the AVI file");
    case WorkStage::Finishing: return ProgressBox::tr("Finishing the AVI file");
    case WorkStage::Replacing: return ProgressBox::tr("Saving; it can no longer be cancelled");
  }
  return {};
}

}  // namespace

ProgressBox::ProgressBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("ProgressBox"));
  setWindowTitle(QCoreApplication::applicationName());
  // Not modal: while the box shows, the work's InputHold holds every other window's input. A
  // modal box would have the system drop a request to close the window behind it unseen.
  setWindowModality(Qt::NonModal);
  setFont(formFont());
  setFixedSize(340, 96);

  Label = new QLabel(this);
  Label->setGeometry(12, 10, 316, 16);
  Bar = new QProgressBar(this);
  Bar->setGeometry(12, 32, 316, 20);
  // The count itself, not a percentage: "120 / 1500".
  Bar->setFormat(QStringLiteral("%v / %m"));
  Bar->setRange(0, 0);
  CancelButton = new QPushButton(tr("Cancel"), this);
  CancelButton->setGeometry(250, 62, 78, 24);
  CancelButton->setDefault(true);
  connect(CancelButton, &QPushButton::clicked, this, &ProgressBox::reject);
}

void ProgressBox::showProgress(WorkStage stage, int done, int total) {
  if (stage == WorkStage::Replacing) {
    // Past the point of no return, a cancel pressed a moment ago was refused: say so.
    irrevocable_ = true;
    CancelButton->setEnabled(false);
  }
  if (!cancelling_ || irrevocable_) Label->setText(stageText(stage));
  Bar->setRange(0, total);
  Bar->setValue(done);
}

void ProgressBox::reject() {
  if (cancelling_ || irrevocable_) return;
  cancelling_ = true;
  Label->setText(tr("Cancelling"));
  CancelButton->setEnabled(false);
  emit cancelRequested();
}

}  // namespace quintorel
