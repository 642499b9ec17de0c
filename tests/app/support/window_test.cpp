// Helpers for the window tests.
#include "tests/app/support/window_test.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "app/about1.h"
#include "app/application_setup.h"
#include "app/tform1.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/outside_tool.h"

namespace quintorel::test {

// Shared helpers for the window tests: recording error boxes, filtering platform warnings, making
// and removing the global Form1 and AboutBox, driving the event loop and list widgets, and writing
// test pictures. WindowFixture::initTestCase sets up the application and remembers the start
// directory. init makes a fresh TempDir with empty frames and out folders. cleanup closes any
// pop-up, deletes the windows, goes back to the start directory and only then drops the TempDir.
// ErrorBoxRecorder installs its own hook on construction and restores the one it replaced on
// destruction, so recorders that end in reverse order of creation restore each other's hooks.
ErrorBoxRecorder::ErrorBoxRecorder() {
  previous_ = setErrorBoxHook(
      [this](const QString& text, const QString& title, const QString& informative) {
        texts << text;
        titles << title;
        informativeTexts << informative;
      });
}

ErrorBoxRecorder::~ErrorBoxRecorder() { setErrorBoxHook(std::move(previous_)); }

namespace {

// The handler that was in place before filterPlatformNoise; each message that is not filtered goes
// on to it.
QtMessageHandler previousHandler = nullptr;

void filterPlatformNoise(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QStringLiteral("This plugin does not support"))) {
    return;
  }
  if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

void openWindows(const std::filesystem::path& directory) {
  std::filesystem::current_path(directory);
  Form1 = new TForm1;
  AboutBox = new TAboutBox(Form1);
  Form1->show();
  if (!QTest::qWaitForWindowExposed(Form1)) qFatal("the main window was never shown");
}

// The mask drops the alpha byte so the result compares directly with kFiveColours entries. Pixel
// (2, 2) lies just inside the preview's corner.
QRgb previewColour() { return Form1->BitmapImage->grab().toImage().pixel(2, 2) & 0xFFFFFF; }

void setUpTestApplication() {
  dropPlatformNoise();
  setUpApplication(*qApp);
}

bool WindowFixture::initTestCase(std::initializer_list<const char*> tools) {
  setUpTestApplication();
  startDirectory_ = std::filesystem::current_path();
  for (const char* tool : tools) {
    // Stops at the first missing tool, so only that one is named.
    if (!haveTool(tool)) {
      qWarning("%s is needed; scripts/setup.sh installs it", tool);
      return false;
    }
  }
  return true;
}

void WindowFixture::init() {
  dir_ = std::make_unique<TempDir>();
  std::filesystem::create_directories(frames());
  std::filesystem::create_directories(out());
}

void WindowFixture::cleanup() {
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  destroyWindows();
  // The start directory is made current again before the TempDir is deleted, so the folder being
  // removed is no longer the process's current directory.
  std::filesystem::current_path(startDirectory_);
  dir_.reset();
}

void destroyWindows() {
  delete Form1;
  Form1 = nullptr;
  AboutBox = nullptr;
}

void dropPlatformNoise() { previousHandler = qInstallMessageHandler(filterPlatformNoise); }

void runUntilIdle() {
  // processEvents() never waits, so it never announces an idle moment; a loop that may
  // wait does, and a zero timer ends it once the queue is empty.
  QCoreApplication::processEvents();
  QEventLoop loop;
  bool blocked = false;
  auto connection =
      QObject::connect(QAbstractEventDispatcher::instance(),
                       &QAbstractEventDispatcher::aboutToBlock, &loop, [&] { blocked = true; });
  QTimer::singleShot(0, &loop, &QEventLoop::quit);
  loop.exec();
  QObject::disconnect(connection);
  if (!blocked) throw std::runtime_error("the event loop never went idle");
}

void clickItem(QListWidget* list, int row) {
  const QPoint centre = list->visualItemRect(list->item(row)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
}

void doubleClickItem(QListWidget* list, int row) {
  const QPoint centre = list->visualItemRect(list->item(row)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
}

QStringList itemTexts(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

void writeFiveColours(const std::filesystem::path& directory) {
  for (int i = 0; i < 5; ++i) {
    writeSolidBmp(directory / ("c" + std::to_string(i + 1) + ".bmp"), 8, 8, kFiveColours[i]);
  }
}

void openWithFiveColours(const std::filesystem::path& directory) {
  writeFiveColours(directory);
  openWindows(directory);
  // The add button is clicked only after openWindows has made `directory` current and shown the
  // window.
  QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton);
}

bool writeBmpWithImageMagick(const std::filesystem::path& path, const std::string& source) {
  // `source` is pasted in unquoted, so its words become separate convert arguments, while the
  // output path is quoted as one word. Only exit status 0 counts as success.
  return runTool("/usr/bin/convert " + source +
                 " -type TrueColor BMP3:" + shellQuote(path.string()))
             .status == 0;
}

}  // namespace quintorel::test
