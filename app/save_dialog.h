// The save dialog SaveAVIDialog: asks for the clip's file name, starting in the folder the
// file browser shows, and remembers the last name confirmed as the next start.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace quintorel {

class SaveDialog {
 public:
  // Runs a dialog that starts at `fileName`, or in `directory` while `fileName` is empty,
  // and returns the chosen path, or nothing when the user cancelled.
  using Runner = std::function<std::optional<QString>(QWidget* parent, const QString& fileName,
                                                      const QString& directory)>;

  SaveDialog();

  // Where a dialog without a confirmed name starts, asked at each run: the file browser's
  // folder. Without it the dialog starts in the current directory.
  void setStartDirectory(std::function<QString()> directory) {
    startDirectory_ = std::move(directory);
  }

  // True when the user confirmed a name, which fileName() then holds; cancelling leaves
  // fileName() alone.
  [[nodiscard]] bool execute(QWidget* parent);
  [[nodiscard]] const QString& fileName() const { return fileName_; }

  // Tests put a runner in place of the real dialog, so that nothing waits for a user.
  void setRunner(Runner runner) { runner_ = std::move(runner); }

  // Qt's save dialog with one filter "AVIファイル(*.avi)", the default suffix avi, no question
  // when the file exists, modal to the whole application. It reads and writes no settings, so
  // nothing of it outlasts the run.
  static std::optional<QString> runFileDialog(QWidget* parent, const QString& fileName,
                                              const QString& directory);

 private:
  Runner runner_;
  std::function<QString()> startDirectory_;
  QString fileName_;
};

}  // namespace quintorel
