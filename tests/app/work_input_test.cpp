// What the user does while work runs: a request to close the window cancels the work and
// closes the window once it has ended, keys and clicks are refused with a beep, and a cancel
// past the point of no return is refused with the box saying so.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "app/input_hold.h"
#include "app/progress_box.h"
#include "app/tform1.h"
#include "tests/app/support/window_test.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/clip_probe.h"
#include "tests/support/fake_file_ops.h"
#include "tests/support/temp_dir.h"

using quintorel::Form1;
using quintorel::ProgressBox;
using quintorel::test::ErrorBoxRecorder;
using quintorel::test::FileCall;
namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 300;

ProgressBox* shownProgressBox() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<ProgressBox*>(window);
    if (box && box->isVisible()) return box;
  }
  return nullptr;
}

// Holds the writer after a chosen system call until the test lets it go, so that the test
// acts while the work is known to be running at that point.
struct CallGate {
  explicit CallGate(FileCall at) {
    ops.afterCall = [this, at](FileCall call) {
      if (call != at || passed.exchange(true)) return;
      reached = true;
      for (int waited = 0; !released && waited < 10000; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
  }
  std::atomic<bool> passed = false;
  std::atomic<bool> reached = false;
  std::atomic<bool> released = false;
  quintorel::test::FakeFileOps ops;
};

// Runs `act` once on the UI thread, from a timer, as soon as `ready` holds while work runs.
class WhileWorking {
 public:
  WhileWorking(std::function<bool()> ready, std::function<void()> act)
      : ready_(std::move(ready)), act_(std::move(act)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (done || !ready_()) return;
      done = true;
      act_();
    });
    timer_.start(1);
  }
  bool done = false;

 private:
  std::function<bool()> ready_;
  std::function<void()> act_;
  QTimer timer_;
};

}  // namespace

class WorkInputTest : public QObject {
  Q_OBJECT

 private:
  quintorel::test::WindowFixture fixture_;

  void writeFrames(int count) {
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%02d.bmp", i);
      quintorel::test::writeSolidBmp(fixture_.frames() / name, 32, 32,
                                     static_cast<std::uint32_t>(i * 0x050403));
    }
  }

  void open(int boxDelayMs) {
    quintorel::test::openWindows(fixture_.frames());
    Form1->setProgressBoxDelay(std::chrono::milliseconds(boxDelayMs));
    Form1->SaveAVIDialog.setRunner([this](QWidget*, const QString&, const QString&) {
      return QString::fromStdString(target().string());
    });
  }

  fs::path target() const { return fixture_.out() / "clip.avi"; }
  void addAll() { QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton); }
  void create() { QTest::mouseClick(Form1->SpeedButton3, Qt::LeftButton); }
  std::string targetText() const {
    const std::vector<std::uint8_t> bytes = quintorel::test::readFile(target());
    return std::string(bytes.begin(), bytes.end());
  }

 private slots:
  void initTestCase() { QVERIFY(fixture_.initTestCase({"ffprobe"})); }
  void init() { fixture_.init(); }
  void cleanup() {
    quintorel::InputHold::setBeep({});
    fixture_.cleanup();
  }

  // The close box or Alt+F4, as the window system sends it, part-way through Add all.
  void aCloseDuringAddAllCancelsItAndClosesTheWindowAfter() {
    writeFrames(kFrames);
    open(0);
    ErrorBoxRecorder boxes;
    WhileWorking closer([] { return Form1->BitmapListBox->count() > 0; },
                        [] { Form1->windowHandle()->close(); });
    addAll();
    QVERIFY(closer.done);
    QVERIFY(Form1->isHidden());
    QVERIFY(Form1->BitmapListBox->count() < kFrames);
    QVERIFY(boxes.texts.isEmpty());
  }

  // Add one (the double-click) of a large picture, the window closed as it loads: the
  // picture is not appended. The close comes from a timer set before the double-click, so it
  // is the first thing the work's event loop does, while the worker reads 48 MB.
  void addOneCancelledAppendsNothing() {
    quintorel::test::writeSolidBmp(fixture_.frames() / "large.bmp", 4000, 4000, 0x00FF00);
    open(0);
    ErrorBoxRecorder boxes;
    QTimer::singleShot(0, [] { Form1->windowHandle()->close(); });
    quintorel::test::doubleClickItem(Form1->filelistbox1, 0);
    QVERIFY(Form1->isHidden());
    QCOMPARE(Form1->BitmapListBox->count(), 0);
    QVERIFY(boxes.texts.isEmpty());
  }

  // The exit button, pressed while the creation is held at the opening of its file.
  void theExitButtonDuringACreationCancelsItAndClosesTheWindowAfter() {
    writeFrames(4);
    quintorel::test::writeFile(target(), std::string("the clip of yesterday"));
    open(60000);
    addAll();
    ErrorBoxRecorder boxes;
    CallGate gate(FileCall::Open);
    Form1->creationSettings().file.ops = &gate.ops;
    WhileWorking closer([&] { return gate.reached.load(); },
                        [&] {
                          QTest::mouseClick(Form1->SpeedButton5, Qt::LeftButton);
                          gate.released = true;
                        });
    create();
    QVERIFY(closer.done);
    QVERIFY(Form1->isHidden());
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(targetText(), std::string("the clip of yesterday"));
    QCOMPARE(quintorel::test::filesIn(fixture_.out()), std::vector<std::string>{"clip.avi"});
  }

  // Keys typed into the rate field and a click on a button while a creation runs: each press
  // is refused with a beep and changes nothing; the window answers again afterwards.
  void keysAndClicksDuringWorkAreRefusedWithABeep() {
    writeFrames(4);
    open(60000);
    addAll();
    int beeps = 0;
    quintorel::InputHold::setBeep([&] { ++beeps; });
    CallGate gate(FileCall::Open);
    Form1->creationSettings().file.ops = &gate.ops;
    WhileWorking typist([&] { return gate.reached.load(); },
                        [&] {
                          Form1->SpinEdit1->setFocus();
                          QTest::keyClicks(Form1->SpinEdit1, "25");
                          QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton);
                          gate.released = true;
                        });
    create();
    QVERIFY(typist.done);
    QCOMPARE(beeps, 3);
    QCOMPARE(Form1->SpinEdit1->value(), 10);
    QCOMPARE(Form1->BitmapListBox->count(), 4);
    QVERIFY(Form1->isVisible());
    QCOMPARE(quintorel::test::probeStream(target()).frames, 4);
  }

  // Held just past the rename: the box says the work can no longer stop, its cancel button
  // and Escape do nothing, and the clip is written whole.
  void aCancelPastThePointOfNoReturnIsRefusedAndTheBoxSaysSo() {
    writeFrames(4);
    quintorel::test::writeFile(target(), std::string("the clip of yesterday"));
    open(0);
    addAll();
    ErrorBoxRecorder boxes;
    CallGate gate(FileCall::Rename);
    Form1->creationSettings().file.ops = &gate.ops;
    const QString cannotStop = QString::fromUtf8("保存しています。もうキャンセルできません");
    bool buttonEnabled = true;
    WhileWorking presser(
        [&] {
          const ProgressBox* box = shownProgressBox();
          return gate.reached && box && box->Label->text() == cannotStop;
        },
        [&] {
          ProgressBox* box = shownProgressBox();
          buttonEnabled = box->CancelButton->isEnabled();
          QTest::mouseClick(box->CancelButton, Qt::LeftButton);
          QTest::keyClick(box, Qt::Key_Escape);
          QCOMPARE(box->Label->text(), cannotStop);
          gate.released = true;
        });
    create();
    QVERIFY(presser.done);
    QVERIFY(!buttonEnabled);
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(quintorel::test::probeStream(target()).frames, 4);
    QVERIFY(!shownProgressBox());
  }
};

QTEST_MAIN(WorkInputTest)
#include "work_input_test.moc"
