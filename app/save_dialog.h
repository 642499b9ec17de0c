// The save dialog SaveAVIDialog: asks for the clip's file name and options, starting in the
// folder the file browser shows, and remembers the last name and options confirmed as the next
// start.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace quintorel {

// The clip's options, chosen in the dialog's row of check boxes below the file type.
struct ClipOptions {
  bool rle = false;     // "RLE圧縮": frames coded as BI_RLE8
  bool dither = false;  // "ディザ": colours by error diffusion
  // "透過色": frame 0's top-left pixel's colour gets an entry that exactly its pixels take
  bool transparent = false;
};

class SaveDialog {
 public:
  // Runs a dialog that starts at `fileName`, or in `directory` while `fileName` is empty,
  // and returns the chosen path, or nothing when the user cancelled.
  using Runner = std::function<std::optional<QString>(QWidget* parent, const QString& fileName,
                                                      const QString& directory)>;

  SaveDialog();
  // The real dialog's runner keeps this object's options; it does not move.
  SaveDialog(const SaveDialog&) = delete;
  SaveDialog& operator=(const SaveDialog&) = delete;

  // Where a dialog without a confirmed name starts, asked at each run: the file browser's
  // folder. Without it the dialog starts in the current directory.
  void setStartDirectory(std::function<QString()> directory) {
    startDirectory_ = std::move(directory);
  }

  // True when the user confirmed a name, which fileName() then holds; cancelling leaves
  // fileName() alone.
  [[nodiscard]] bool execute(QWidget* parent);
  [[nodiscard]] const QString& fileName() const { return fileName_; }
  // The options last confirmed (at start, none ticked); a runner put in place by a test
  // leaves them alone.
  [[nodiscard]] const ClipOptions& clipOptions() const { return options_; }

  // Tests put a runner in place of the real dialog, so that nothing waits for a user.
  void setRunner(Runner runner) { runner_ = std::move(runner); }

  // Qt's save dialog with one filter "AVIファイル(*.avi)", the default suffix avi, no question
  // when the file exists, modal to the whole application. It reads and writes no settings, so
  // nothing of it outlasts the run. Below the file type, a row of its own holds the check boxes
  // "RLE圧縮", "ディザ" and "透過色", ticked as `options` says; confirming writes their states
  // back.
  static std::optional<QString> runFileDialog(QWidget* parent, const QString& fileName,
                                              const QString& directory, ClipOptions& options);
  static std::optional<QString> runFileDialog(QWidget* parent, const QString& fileName,
                                              const QString& directory);

 private:
  Runner runner_;
  std::function<QString()> startDirectory_;
  QString fileName_;
  ClipOptions options_;
};

}  // namespace quintorel
