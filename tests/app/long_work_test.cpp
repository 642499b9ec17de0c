// Adding and creating on a worker thread: the progress box, cancelling part-way, a failure
// part-way, and the picture memory budget with the pictures held by reference past it.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/progress_box.h"
#include "app/tform1.h"
#include "composition/picture_memory_budget.h"
#include "tests/app/support/window_test.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/clip_probe.h"
#include "tests/support/fake_file_ops.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"

using quintorel::Form1;
using quintorel::ProgressBox;
using quintorel::test::ErrorBoxRecorder;
using quintorel::test::itemTexts;
namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 40;

std::string frameName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "f%02d.bmp", i);
  return name;
}

QStringList frameNames(int count) {
  QStringList names;
  for (int i = 0; i < count; ++i) names << QString::fromStdString(frameName(i));
  return names;
}

ProgressBox* shownProgressBox() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<ProgressBox*>(window);
    if (box && box->isVisible()) return box;
  }
  return nullptr;
}

// Holds the creation at the opening of its file until the progress box has shown, so that
// the box is there to be seen and pressed while the work is still running.
struct OpenGate {
  OpenGate() {
    ops.beforeOpen = [this] {
      for (int waited = 0; !released && waited < 10000; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
  }
  std::atomic<bool> released = false;
  quintorel::test::FakeFileOps ops;
};

// Watches for the progress box while work runs, as a user watching the screen would, and
// presses its cancel button once it shows and `cancelWhen` holds. It looks on every tick of a
// timer, every step the box shows and every entry added.
class BoxWatcher {
 public:
  explicit BoxWatcher(std::function<bool(const ProgressBox&)> cancelWhen = {},
                      OpenGate* gate = nullptr)
      : cancelWhen_(std::move(cancelWhen)), gate_(gate) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    QObject::connect(Form1->BitmapListBox->model(), &QAbstractItemModel::rowsInserted, &timer_,
                     [this] { look(); });
    timer_.start(1);
  }

  bool seen = false;   // the box showed
  int pressedAt = -1;  // the number of entries when cancel was pressed, or -1

 private:
  void look() {
    ProgressBox* box = shownProgressBox();
    if (!box) return;
    if (!seen) {
      seen = true;
      QObject::connect(box->Bar, &QProgressBar::valueChanged, &timer_, [this] { look(); });
    }
    if (pressedAt < 0 && cancelWhen_ && cancelWhen_(*box)) {
      pressedAt = Form1->BitmapListBox->count();
      QTest::mouseClick(box->CancelButton, Qt::LeftButton);
    }
    if (gate_) gate_->released = true;
  }

  std::function<bool(const ProgressBox&)> cancelWhen_;
  OpenGate* gate_;
  QTimer timer_;
};

}  // namespace

class LongWorkTest : public QObject {
  Q_OBJECT

 private:
  quintorel::test::WindowFixture fixture_;

  void writeFrames(int count, int side = 32) {
    for (int i = 0; i < count; ++i) {
      quintorel::test::writeBmp24(fixture_.frames() / frameName(i), side, side, [i](int x, int y) {
        return std::uint32_t((x * 7) << 16 | (y * 7) << 8 | i * 5);
      });
    }
  }

  // The window in the frame directory; its progress box shows at once unless `boxDelayMs`.
  void open(int boxDelayMs = 0) {
    quintorel::test::openWindows(fixture_.frames());
    Form1->setProgressBoxDelay(std::chrono::milliseconds(boxDelayMs));
    Form1->SaveAVIDialog.setRunner([this](QWidget*, const QString&, const QString&) {
      return QString::fromStdString(target().string());
    });
  }

  fs::path target() const { return fixture_.out() / "clip.avi"; }
  void addAll() { QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton); }
  void create() { QTest::mouseClick(Form1->SpeedButton3, Qt::LeftButton); }
  QString frameCountPanel() const { return Form1->StatusBar1->panel(0)->text(); }

 private slots:
  void initTestCase() { QVERIFY(fixture_.initTestCase({"ffprobe"})); }

  void init() { fixture_.init(); }

  void cleanup() {
    fixture_.cleanup();
    qunsetenv(quintorel::kPictureMemoryVariable);
  }

  void quickWorkShowsNoBox() {
    writeFrames(3);
    open(500);
    BoxWatcher watcher;
    addAll();
    create();
    QVERIFY(!watcher.seen);
    QCOMPARE(Form1->BitmapListBox->count(), 3);
    QCOMPARE(quintorel::test::probeStream(target()).frames, 3);
  }

  void addAllAndCreationShowTheBoxAndFinish() {
    writeFrames(kFrames);
    open();
    ErrorBoxRecorder boxes;
    {
      BoxWatcher watcher;
      addAll();
      QVERIFY(watcher.seen);
    }
    QCOMPARE(itemTexts(Form1->BitmapListBox), frameNames(kFrames));
    QCOMPARE(frameCountPanel(), QString::fromUtf8("フレーム数40"));
    {
      OpenGate gate;
      Form1->creationSettings().file.ops = &gate.ops;
      BoxWatcher watcher({}, &gate);
      create();
      QVERIFY(watcher.seen);
    }
    QVERIFY(boxes.texts.isEmpty());
    QVERIFY(!shownProgressBox());
    QCOMPARE(quintorel::test::probeStream(target()).frames, kFrames);
  }

  void cancellingAddAllKeepsTheEntriesAddedSoFar() {
    // Enough files that those read ahead of the window while it shows the tenth cannot be all.
    constexpr int kMany = 90;
    writeFrames(kMany);
    open();
    ErrorBoxRecorder boxes;
    BoxWatcher watcher([](const ProgressBox&) { return Form1->BitmapListBox->count() >= 10; });
    addAll();
    QVERIFY(watcher.pressedAt >= 10 && watcher.pressedAt < kMany);
    // Files read before the button was pressed may still come in, but not all the rest.
    const int count = Form1->BitmapListBox->count();
    QVERIFY2(count >= watcher.pressedAt && count < kMany, qPrintable(QString::number(count)));
    QCOMPARE(itemTexts(Form1->BitmapListBox), frameNames(count));
    QCOMPARE(frameCountPanel(), QString::fromUtf8("フレーム数") + QString::number(count));
    QVERIFY(boxes.texts.isEmpty());
    QVERIFY(!shownProgressBox());
  }

  void cancellingTheCreationLeavesTheTargetAsItWas() {
    writeFrames(kFrames);
    quintorel::test::writeFile(target(), std::string("the clip of yesterday"));
    open();
    addAll();
    ErrorBoxRecorder boxes;
    OpenGate gate;
    Form1->creationSettings().file.ops = &gate.ops;
    BoxWatcher watcher([](const ProgressBox&) { return true; }, &gate);
    create();
    QVERIFY(watcher.pressedAt >= 0);
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(quintorel::test::filesIn(fixture_.out()), std::vector<std::string>{"clip.avi"});
    const std::vector<std::uint8_t> kept = quintorel::test::readFile(target());
    QCOMPARE(std::string(kept.begin(), kept.end()), std::string("the clip of yesterday"));
  }

  void aFailurePartWayKeepsTheEntriesBeforeIt() {
    writeFrames(kFrames);
    quintorel::test::writeFile(fixture_.frames() / frameName(25),
                               std::string("this text is no picture at all"));
    open();
    ErrorBoxRecorder boxes;
    addAll();
    QCOMPARE(boxes.texts, QStringList{QString::fromUtf8("ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です.")});
    QCOMPARE(itemTexts(Form1->BitmapListBox), frameNames(25));
    // A failing Add all leaves the panel as it was.
    QCOMPARE(frameCountPanel(), QString::fromUtf8("フレーム数　："));
    QVERIFY(!shownProgressBox());
  }

  void picturesPastTheBudgetAreReadWhenTheClipIsMade() {
    // Six pictures of 270,054 bytes in a budget of 1 MiB: three are held, three named.
    qputenv(quintorel::kPictureMemoryVariable, "1");
    for (int i = 0; i < 6; ++i) {
      quintorel::test::writeSolidBmp(fixture_.frames() / frameName(i), 300, 300, 0xFF0000);
    }
    open();
    QCOMPARE(Form1->pictureBudget().capacity(), std::uint64_t{1} << 20);
    addAll();
    QCOMPARE(Form1->pictureBudget().available(), (std::uint64_t{1} << 20) - 3 * 270054);

    // Both files are rewritten blue: the held one keeps its red, the named one is refused.
    quintorel::test::writeSolidBmp(fixture_.frames() / frameName(1), 300, 300, 0x0000FF);
    quintorel::test::writeSolidBmp(fixture_.frames() / frameName(4), 300, 300, 0x0000FF);
    ErrorBoxRecorder boxes;
    create();
    QCOMPARE(boxes.texts,
             QStringList{QString::fromUtf8(
                 "ﾋﾞｯﾄﾏｯﾌﾟ f04.bmp を読み込めません: 追加した後にﾌｧｲﾙが変更されました.")});
    QVERIFY(quintorel::test::filesIn(fixture_.out()).empty());

    // Without the refused entry the clip is made, entry 1 as it was read.
    quintorel::test::clickItem(Form1->BitmapListBox, 4);
    QTest::mouseClick(Form1->SpeedButton2, Qt::LeftButton);
    create();
    QCOMPARE(boxes.texts.size(), 1);
    const std::vector<std::uint8_t> frames = quintorel::test::decodeRgb24(target().string());
    constexpr std::size_t kFrameBytes = 300 * 300 * 3;
    QCOMPARE(frames.size(), 5 * kFrameBytes);
    // The first pixel of frame 1, red as it was added.
    QCOMPARE(frames[kFrameBytes], std::uint8_t{0xFF});
    QCOMPARE(frames[kFrameBytes + 2], std::uint8_t{0x00});
  }

  void removingEntriesGivesTheirShareBack() {
    qputenv(quintorel::kPictureMemoryVariable, "1");
    for (int i = 0; i < 3; ++i) {
      quintorel::test::writeSolidBmp(fixture_.frames() / frameName(i), 300, 300, 0x00FF00);
    }
    open();
    addAll();
    const std::uint64_t full = std::uint64_t{1} << 20;
    QCOMPARE(Form1->pictureBudget().available(), full - 3 * 270054);
    // A double-click shows the entry, then removes it; the preview keeps only its pixels,
    // four bytes a pixel, and they count in the budget.
    for (int left = 3; left > 0; --left) {
      quintorel::test::doubleClickItem(Form1->BitmapListBox, 0);
      QCOMPARE(Form1->BitmapListBox->count(), left - 1);
    }
    QCOMPARE(Form1->pictureBudget().available(), full - 4 * 300 * 300);
  }

  void thePreviewReadsAPictureHeldByReference() {
    qputenv(quintorel::kPictureMemoryVariable, "0");
    quintorel::test::writeSolidBmp(fixture_.frames() / "blue.bmp", 40, 30, 0x0000FF);
    open();
    addAll();
    quintorel::test::clickItem(Form1->BitmapListBox, 0);
    const QImage shown = Form1->BitmapImage->grab().toImage();
    QCOMPARE(shown.pixel(39, 29) & 0xFFFFFF, QRgb{0x0000FF});
  }
};

QTEST_MAIN(LongWorkTest)
#include "long_work_test.moc"
