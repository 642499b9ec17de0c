// Helpers for the window tests: watching the error box, letting the event loop go idle,
// clicking list items, and pictures written by ImageMagick.
#pragma once

#include <QListWidget>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "app/error_box.h"
#include "tests/support/temp_dir.h"

namespace quintorel::test {

// Catches what the error box would show while it lives, so that no box waits for a user.
class ErrorBoxRecorder {
 public:
  ErrorBoxRecorder();
  ~ErrorBoxRecorder();
  ErrorBoxRecorder(const ErrorBoxRecorder&) = delete;
  ErrorBoxRecorder& operator=(const ErrorBoxRecorder&) = delete;

  QStringList texts;
  QStringList titles;
  QStringList informativeTexts;  // empty for an error that names no file

 private:
  ErrorBoxHook previous_;
};

// What a test of the main window does around each of its tests, called from the slots of the
// same names: the application set up once, a fresh current directory for each test, and the
// windows (with any pop-up menu) and that directory gone afterwards.
class WindowFixture {
 public:
  // False, naming the first missing one in a warning, when a program in `tools` is missing.
  [[nodiscard]] bool initTestCase(std::initializer_list<const char*> tools = {});
  void init();
  void cleanup();
  // The test's directory, current while the test runs, and two empty folders in it for the
  // tests that add frames and write clips.
  const std::filesystem::path& dir() const { return dir_->path(); }
  std::filesystem::path frames() const { return dir() / "frames"; }
  std::filesystem::path out() const { return dir() / "out"; }

 private:
  std::filesystem::path startDirectory_;
  std::unique_ptr<TempDir> dir_;
};

// The application set up as start-up sets it up, the platform's noise kept out of the logs.
void setUpTestApplication();

// Keeps the offscreen platform's notes about what it cannot do (raise, size hints) out of
// the test logs; every other message passes. Call from initTestCase.
void dropPlatformNoise();

// Makes the two windows as start-up does, in `directory` (which becomes the current
// directory), and shows the main window.
void openWindows(const std::filesystem::path& directory);
// Deletes the main window, and with it the about box it owns, and clears both global
// references, so the next test starts without windows.
void destroyWindows();
// The colour near the top-left corner of the main window's preview, as 0xRRGGBB.
QRgb previewColour();

// Runs the event loop until it has nothing left to do and is about to wait, the moment the
// application updates its hint.
void runUntilIdle();

// A click on the item at `row`, and a double-click there preceded by that click, as a user
// makes them.
void clickItem(QListWidget* list, int row);
void doubleClickItem(QListWidget* list, int row);
// The rows' texts in order.
QStringList itemTexts(const QListWidget* list);

// Five 8 x 8 pictures c1.bmp .. c5.bmp in `directory`, in the colours of kFiveColours.
inline constexpr QRgb kFiveColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF};
void writeFiveColours(const std::filesystem::path& directory);
// Those five in `directory`, the windows opened there and the five added with the add button.
void openWithFiveColours(const std::filesystem::path& directory);

// Writes a BMP file (40-byte info header, 24 bits) with ImageMagick's convert from the
// picture `source`, e.g. "-size 8x8 xc:red" (a shell word list). False when convert fails.
[[nodiscard]] bool writeBmpWithImageMagick(const std::filesystem::path& path,
                                           const std::string& source);

}  // namespace quintorel::test
