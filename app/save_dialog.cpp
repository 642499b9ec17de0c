// The save dialog SaveAVIDialog.
#include "app/save_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSettings>

namespace quintorel {

namespace {

// Qt's file dialog keeps its folder, history and view in QtProject.conf, in the user's and
// the system's configuration folders, and reads them back in the next run. Under /dev/null,
// where no folder can be made, it finds nothing to read and nowhere to write.
void keepNoDialogSettings() {
  const QString nowhere = QStringLiteral("/dev/null");
  for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
    QSettings::setPath(QSettings::defaultFormat(), scope, nowhere);
  }
}

// Adds the row of the clip's options below the file type, under the name and type fields.
void addOptionsRow(QFileDialog& dialog, QCheckBox*& rle, QCheckBox*& dither,
                   QCheckBox*& transparent) {
  auto* row = new QWidget(&dialog);
  row->setObjectName(QStringLiteral("ClipOptions"));
  auto* boxes = new QHBoxLayout(row);
  boxes->setContentsMargins(0, 0, 0, 0);
  rle = new QCheckBox(QString::fromUtf8("RLE圧縮"), row);
  rle->setObjectName(QStringLiteral("RleCheckBox"));
  dither = new QCheckBox(QString::fromUtf8("ディザ"), row);
  dither->setObjectName(QStringLiteral("DitherCheckBox"));
  transparent = new QCheckBox(QString::fromUtf8("透過色"), row);
  transparent->setObjectName(QStringLiteral("TransparentCheckBox"));
  boxes->addWidget(rle);
  boxes->addWidget(dither);
  boxes->addWidget(transparent);
  boxes->addStretch();
  // Qt's own dialog lays its fields out in a grid: labels in column 0, fields beside them.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    grid->addWidget(row, grid->rowCount(), 1, 1, grid->columnCount() - 1);
  } else if (dialog.layout()) {
    dialog.layout()->addWidget(row);
  }
}

}  // namespace

SaveDialog::SaveDialog()
    : runner_([this](QWidget* parent, const QString& fileName, const QString& directory) {
        return runFileDialog(parent, fileName, directory, options_);
      }) {}

bool SaveDialog::execute(QWidget* parent) {
  const QString directory = startDirectory_ ? startDirectory_() : QString();
  const std::optional<QString> chosen = runner_(parent, fileName_, directory);
  if (!chosen) return false;
  fileName_ = *chosen;
  return true;
}

std::optional<QString> SaveDialog::runFileDialog(QWidget* parent, const QString& fileName,
                                                 const QString& directory) {
  ClipOptions options;
  return runFileDialog(parent, fileName, directory, options);
}

std::optional<QString> SaveDialog::runFileDialog(QWidget* parent, const QString& fileName,
                                                 const QString& directory, ClipOptions& options) {
  keepNoDialogSettings();
  QFileDialog dialog(parent);
  // The options are widgets of the dialog's own, which a platform's dialog would not show.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QString::fromUtf8("AVIファイル(*.avi)"));
  dialog.setDefaultSuffix(QStringLiteral("avi"));
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setWindowModality(Qt::ApplicationModal);
  if (!fileName.isEmpty()) {
    dialog.selectFile(fileName);
  } else {
    dialog.setDirectory(directory.isEmpty() ? QDir::currentPath() : directory);
  }
  QCheckBox* rle = nullptr;
  QCheckBox* dither = nullptr;
  QCheckBox* transparent = nullptr;
  addOptionsRow(dialog, rle, dither, transparent);
  rle->setChecked(options.rle);
  dither->setChecked(options.dither);
  transparent->setChecked(options.transparent);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  options = {rle->isChecked(), dither->isChecked(), transparent->isChecked()};
  return dialog.selectedFiles().constFirst();
}

}  // namespace quintorel
