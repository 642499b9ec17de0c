// "透過色" in the save dialog's row of options: off at start, and when ticked the create button
// writes the clip quintorel-cli writes with --transparent, the key colour frame 0's top-left
// pixel's.
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tform1.h"
#include "tests/app/support/window_test.h"
#include "tests/support/avi_reader.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/cli_run.h"
#include "tests/support/clip_probe.h"

using quintorel::Form1;
namespace fs = std::filesystem;

namespace {

// At the next turn of the event loop: notes whether "透過色" is ticked, ticks it as asked by a
// click, names `clip` and saves.
void answerDialog(bool& wasTicked, bool tick, const QString& clip) {
  QTimer::singleShot(0, [&wasTicked, tick, clip] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    QCheckBox* box = nullptr;
    for (QCheckBox* candidate : dialog->findChildren<QCheckBox*>()) {
      if (candidate->text() == QString::fromUtf8("透過色")) box = candidate;
    }
    QVERIFY(box);
    wasTicked = box->isChecked();
    if (box->isChecked() != tick) QTest::mouseClick(box, Qt::LeftButton);
    dialog->selectFile(clip);
    QMetaObject::invokeMethod(dialog, "accept");
  });
}

std::vector<std::uint8_t> contentOf(const fs::path& clip) {
  const quintorel::test::StoredStream stream = quintorel::test::readStoredStream(clip);
  std::vector<std::uint8_t> all = stream.format;
  const std::vector<std::uint8_t> file = quintorel::test::readFile(clip);
  for (const auto& sample :
       quintorel::test::samplesInMovi(file, quintorel::test::parseRiff(file))) {
    all.insert(all.end(), sample.bytes.begin(), sample.bytes.end());
  }
  return all;
}

}  // namespace

class TransparentOptionTest : public QObject {
  Q_OBJECT

 private:
  quintorel::test::WindowFixture fixture_;

  std::vector<std::uint8_t> cliClip(const std::string& name, bool transparent) const {
    std::vector<std::string> args = {"-o", (fixture_.out() / name).string()};
    if (transparent) args.push_back("--transparent");
    args.push_back(fixture_.frames().string());
    if (quintorel::test::runCli(args).status != 0) return {};
    return contentOf(fixture_.out() / name);
  }

 private slots:
  void initTestCase() { QVERIFY(fixture_.initTestCase()); }
  void init() { fixture_.init(); }
  void cleanup() { fixture_.cleanup(); }

  void tickedWritesTheClipOfTransparent() {
    // A shaded ball on green with a blended edge: more than 256 colours.
    for (int i = 0; i < 2; ++i) {
      quintorel::test::writeBmp24(
          fixture_.frames() / ("f" + std::to_string(i) + ".bmp"), 64, 48, [i](int x, int y) {
            const double d = std::hypot(x - 24 - i * 8, y - 24);
            if (d >= 18) return 0x00FF00u;
            const double a = std::min(1.0, 18 - d);
            const auto r = static_cast<std::uint32_t>(x * 4 * a);
            const auto g = static_cast<std::uint32_t>(y * 5 * a + 255 * (1 - a));
            return r << 16 | g << 8 | static_cast<std::uint32_t>(x + y);
          });
    }
    quintorel::test::openWindows(fixture_.frames());
    QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton);
    QCOMPARE(Form1->BitmapListBox->count(), 2);
    bool wasTicked = true;
    answerDialog(wasTicked, true, QString::fromStdString((fixture_.out() / "w.avi").string()));
    QTest::mouseClick(Form1->SpeedButton3, Qt::LeftButton);
    QVERIFY(!wasTicked);  // off at start
    const std::vector<std::uint8_t> window = contentOf(fixture_.out() / "w.avi");
    QVERIFY(window == cliClip("t.avi", true));
    QVERIFY(window != cliClip("plain.avi", false));
  }
};

QTEST_MAIN(TransparentOptionTest)
#include "transparent_option_test.moc"
