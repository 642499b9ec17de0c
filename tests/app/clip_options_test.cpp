// The clip's options in the real save dialog: "RLE圧縮" and "ディザ" in a row of their own
// below the file type, off at start; the clip the create button writes is the one
// quintorel-cli writes with --rle and --dither as ticked; the dialog keeps them within a run.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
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

// What the dialog showed when it opened.
struct Seen {
  bool rle = true;
  bool dither = true;
  bool rowBelowTheFileType = false;
  QString fileName;
};

QCheckBox* box(QFileDialog* dialog, const char* text) {
  for (QCheckBox* candidate : dialog->findChildren<QCheckBox*>()) {
    if (candidate->text() == QString::fromUtf8(text)) return candidate;
  }
  return nullptr;
}

// At the next turn of the event loop, in the dialog the create button opens: notes what it
// shows, ticks the boxes as asked (by clicks, as a user does), names `clip` and saves.
void answerDialog(Seen& seen, bool rle, bool dither, const QString& clip) {
  QTimer::singleShot(0, [&seen, rle, dither, clip] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    QCheckBox* rleBox = box(dialog, "RLE圧縮");
    QCheckBox* ditherBox = box(dialog, "ディザ");
    QVERIFY(rleBox && ditherBox);
    seen.rle = rleBox->isChecked();
    seen.dither = ditherBox->isChecked();
    seen.fileName = dialog->selectedFiles().value(0);
    auto* type = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(type);
    seen.rowBelowTheFileType = rleBox->mapTo(dialog, QPoint(0, 0)).y() >=
                               type->mapTo(dialog, QPoint(0, type->height())).y();
    if (rleBox->isChecked() != rle) QTest::mouseClick(rleBox, Qt::LeftButton);
    if (ditherBox->isChecked() != dither) QTest::mouseClick(ditherBox, Qt::LeftButton);
    dialog->selectFile(clip);
    QMetaObject::invokeMethod(dialog, "accept");
  });
}

// The stream format and every sample, as stored.
struct StoredClip {
  std::uint32_t handler = 0;
  std::vector<std::uint8_t> format;
  std::vector<std::vector<std::uint8_t>> samples;
  bool operator==(const StoredClip&) const = default;
};

StoredClip stored(const fs::path& clip) {
  StoredClip out;
  const quintorel::test::StoredStream stream = quintorel::test::readStoredStream(clip);
  out.handler = stream.fccHandler;
  out.format = stream.format;
  const std::vector<std::uint8_t> file = quintorel::test::readFile(clip);
  for (const auto& sample :
       quintorel::test::samplesInMovi(file, quintorel::test::parseRiff(file))) {
    out.samples.push_back(sample.bytes);
  }
  return out;
}

}  // namespace

class ClipOptionsTest : public QObject {
  Q_OBJECT

 private:
  quintorel::test::WindowFixture fixture_;

  // Three frames of more than 256 colours, so that dithering changes pixels.
  void addFrames() {
    for (int i = 0; i < 3; ++i) {
      quintorel::test::writeBmp24(
          fixture_.frames() / ("f" + std::to_string(i) + ".bmp"), 64, 48,
          [i](int x, int y) { return std::uint32_t((x * 4) << 16 | (y * 5) << 8 | i * 60); });
    }
    quintorel::test::openWindows(fixture_.frames());
    QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton);
    QCOMPARE(Form1->BitmapListBox->count(), 3);
  }

  // What quintorel-cli writes of the same frames with --rle and --dither as given.
  StoredClip cliClip(const std::string& name, bool rle, bool dither) const {
    std::vector<std::string> args = {"-o", (fixture_.out() / name).string()};
    if (rle) args.push_back("--rle");
    if (dither) args.push_back("--dither");
    args.push_back(fixture_.frames().string());
    if (quintorel::test::runCli(args).status != 0) return {};
    return stored(fixture_.out() / name);
  }

  QString outPath(const std::string& name) const {
    return QString::fromStdString((fixture_.out() / name).string());
  }

 private slots:
  void initTestCase() { QVERIFY(fixture_.initTestCase()); }
  void init() { fixture_.init(); }
  void cleanup() { fixture_.cleanup(); }

  void ticksWriteTheClipOfTheCommandLineOptions_data() {
    QTest::addColumn<bool>("rle");
    QTest::addColumn<bool>("dither");
    QTest::newRow("neither: raw, nearest colour") << false << false;
    QTest::newRow("RLE圧縮") << true << false;
    QTest::newRow("ディザ") << false << true;
    QTest::newRow("both") << true << true;
  }
  void ticksWriteTheClipOfTheCommandLineOptions() {
    QFETCH(bool, rle);
    QFETCH(bool, dither);
    addFrames();
    Seen seen;
    answerDialog(seen, rle, dither, outPath("window.avi"));
    QTest::mouseClick(Form1->SpeedButton3, Qt::LeftButton);
    QVERIFY(!seen.rle && !seen.dither);  // off at start
    QVERIFY(seen.rowBelowTheFileType);

    const StoredClip window = stored(fixture_.out() / "window.avi");
    QVERIFY(window == cliClip("cli.avi", rle, dither));
    QCOMPARE(quintorel::test::fourccText(window.handler) == "mrle", rle);
    QCOMPARE(quintorel::test::field32(window.format, 16), rle ? 1u : 0u);  // biCompression
    // The clip of the other dithering differs: the comparison above tells them apart.
    QVERIFY(!(window == cliClip("other.avi", rle, !dither)));
  }

  void dialogKeepsTheTicksWithTheNameWithinTheRun() {
    addFrames();
    Seen first, second, third;
    answerDialog(first, true, true, outPath("a.avi"));
    QTest::mouseClick(Form1->SpeedButton3, Qt::LeftButton);
    answerDialog(second, false, true, outPath("b.avi"));
    QTest::mouseClick(Form1->SpeedButton3, Qt::LeftButton);
    answerDialog(third, false, false, outPath("c.avi"));
    QTest::mouseClick(Form1->SpeedButton3, Qt::LeftButton);
    QVERIFY(!first.rle && !first.dither);
    QVERIFY(second.rle && second.dither);
    QCOMPARE(second.fileName, outPath("a.avi"));
    QVERIFY(!third.rle && third.dither);
    QCOMPARE(third.fileName, outPath("b.avi"));
    QCOMPARE(quintorel::test::fourccText(stored(fixture_.out() / "a.avi").handler), "mrle");
    QCOMPARE(stored(fixture_.out() / "c.avi").handler, 0u);
  }
};

QTEST_MAIN(ClipOptionsTest)
#include "clip_options_test.moc"
