// The save dialog SaveAVIDialog.
#include "app/save_dialog.h"

#include <QDir>
#include <QFileDialog>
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

}  // namespace

SaveDialog::SaveDialog() : runner_(&SaveDialog::runFileDialog) {}

bool SaveDialog::execute(QWidget* parent) {
  const QString directory = startDirectory_ ? startDirectory_() : QString();
  const std::optional<QString> chosen = runner_(parent, fileName_, directory);
  if (!chosen) return false;
  fileName_ = *chosen;
  return true;
}

std::optional<QString> SaveDialog::runFileDialog(QWidget* parent, const QString& fileName,
                                                 const QString& directory) {
  keepNoDialogSettings();
  QFileDialog dialog(parent);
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
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

}  // namespace quintorel
