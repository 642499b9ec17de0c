// The create button SpeedButton3: the save dialog, the rate read from SpinEdit1 as typed,
// the errors of a creation in the error box, and clips that ffprobe reads back.
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "app/tform1.h"
#include "tests/app/support/window_test.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/clip_probe.h"
#include "tests/support/fake_file_ops.h"
#include "tests/support/outside_tool.h"

using quintorel::Form1;
using quintorel::test::ErrorBoxRecorder;
namespace fs = std::filesystem;

namespace {

// ffprobe's view of the clip's video stream, in the table's terms: codec, pixel format, size,
// frames counted by decoding them, rate.
QStringList probe(const fs::path& clip) {
  const quintorel::test::ProbedStream s = quintorel::test::probeStream(clip);
  return {QString::fromStdString(s.codec), QString::fromStdString(s.pixelFormat),
          QString::number(s.width),        QString::number(s.height),
          QString::number(s.frames),       QString::fromStdString(s.frameRate)};
}

int framesIn(const fs::path& clip) { return quintorel::test::probeStream(clip).frames; }

bool isEmptyDirectory(const fs::path& directory) { return fs::is_empty(directory); }

}  // namespace

class CreateClipTest : public QObject {
  Q_OBJECT

 private:
  quintorel::test::WindowFixture fixture_;
  QStringList dialogStarts_;             // where each run of the dialog started
  std::optional<QString> dialogAnswer_;  // what the injected dialog returns

  void open(const fs::path& directory) {
    quintorel::test::openWindows(directory);
    Form1->SaveAVIDialog.setRunner(
        [this](QWidget*, const QString& fileName, const QString& directory) {
          dialogStarts_ << (fileName.isEmpty() ? "in " + directory : fileName);
          return dialogAnswer_;
        });
  }

  // `count` frames of `width` x `height` in the frame directory, added with the add button.
  void addFrames(int count, int width, int height) {
    for (int i = 0; i < count; ++i) {
      quintorel::test::writeBmp24(
          fixture_.frames() / ("f" + std::to_string(i) + ".bmp"), width, height,
          [i](int x, int y) { return std::uint32_t((x * 4) << 16 | (y * 4) << 8 | i * 60); });
    }
    open(fixture_.frames());
    QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton);
    QCOMPARE(Form1->BitmapListBox->count(), count);
  }

  void create() { QTest::mouseClick(Form1->SpeedButton3, Qt::LeftButton); }
  QString outPath(const char* name) const {
    return QString::fromStdString((fixture_.out() / name).string());
  }

 private slots:
  void initTestCase() { QVERIFY(fixture_.initTestCase({"ffprobe"})); }

  void init() {
    fixture_.init();
    dialogStarts_.clear();
    dialogAnswer_ = outPath("clip.avi");
  }

  void cleanup() { fixture_.cleanup(); }

  void cancelTouchesNothing() {
    addFrames(3, 8, 8);
    dialogAnswer_.reset();
    ErrorBoxRecorder boxes;
    create();
    QCOMPARE(dialogStarts_.size(), 1);
    QVERIFY(isEmptyDirectory(fixture_.out()));
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(Form1->SaveAVIDialog.fileName(), QString());
  }

  void emptyListShowsTheListIndexError() {
    open(fixture_.frames());
    ErrorBoxRecorder boxes;
    create();
    QCOMPARE(dialogStarts_.size(), 1);  // the dialog still opens
    QCOMPARE(boxes.texts, QStringList{QString::fromUtf8("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています.")});
    QVERIFY(isEmptyDirectory(fixture_.out()));
  }

  void rateIsReadFromTheTextAsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("rate");
    QTest::newRow("25") << QString("25") << QString("25/1");
    QTest::newRow("120") << QString("120") << QString("120/1");
    QTest::newRow("500 not yet left, brought into range by the creation")
        << QString("500") << QString("120/1");
    QTest::newRow("empty reads as 1") << QString("") << QString("1/1");
    QTest::newRow("lone minus reads as 1") << QString("-") << QString("1/1");
    QTest::newRow("decimal separator reads as 1") << QString("2.5") << QString("1/1");
  }
  void rateIsReadFromTheTextAsTyped() {
    QFETCH(QString, typed);
    QFETCH(QString, rate);
    addFrames(3, 64, 48);
    Form1->SpinEdit1->setText(QString());
    QTest::keyClicks(Form1->SpinEdit1, typed);
    QCOMPARE(Form1->SpinEdit1->text(), typed);
    ErrorBoxRecorder boxes;
    create();
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(probe(fixture_.out() / "clip.avi"),
             (QStringList{"rawvideo", "pal8", "64", "48", "3", rate}));
  }

  void secondCreationStartsWithTheFirstPathAndReplacesTheClip() {
    addFrames(3, 16, 16);
    // The first dialog of the run starts in the folder the browser shows at that moment.
    Form1->DirectoryListBox1->setDirectory(fixture_.out());
    create();
    QCOMPARE(framesIn(fixture_.out() / "clip.avi"), 3);
    QTest::mouseClick(Form1->SpeedButton2, Qt::LeftButton);  // nothing selected: no change
    quintorel::test::clickItem(Form1->BitmapListBox, 0);
    QTest::mouseClick(Form1->SpeedButton2, Qt::LeftButton);
    create();
    QCOMPARE(dialogStarts_, (QStringList{"in " + QString::fromStdString(fixture_.out().string()),
                                         outPath("clip.avi")}));
    QCOMPARE(framesIn(fixture_.out() / "clip.avi"), 2);
  }

  void failedWriteShowsCouldNotAddFrame() {
    // Frames larger than the writer's buffer, so the first frames reach the disk at once.
    addFrames(4, 200, 150);
    // Every write to the clip fails, as on a full disk.
    quintorel::test::FakeFileOps disk;
    disk.fault = {quintorel::test::FileCall::Write, 1, ENOSPC, true};
    Form1->creationSettings().file.ops = &disk;
    ErrorBoxRecorder boxes;
    create();
    QCOMPARE(boxes.texts, QStringList{"Could not add frame."});
    QCOMPARE(boxes.titles, QStringList{"Create_clip_test"});
    QVERIFY(isEmptyDirectory(fixture_.out()));
  }

  void saveDialogAddsTheSuffixAndAsksNoQuestion() {
    open(fixture_.frames());
    quintorel::test::writeFile(fixture_.out() / "clip.avi", std::string("an older file"));
    QStringList filters;
    QString suffix, startsIn;
    bool confirms = true;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      filters = dialog->nameFilters();
      suffix = dialog->defaultSuffix();
      confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
      startsIn = dialog->directory().absolutePath();
      dialog->selectFile("clip");
      QMetaObject::invokeMethod(dialog, "accept");  // as the Save button does
      // An overwrite question would be a second modal window; close it so the test ends.
      QTimer::singleShot(500, [] {
        if (auto* question = QApplication::activeModalWidget();
            question && !qobject_cast<QFileDialog*>(question)) {
          question->close();
        }
      });
    });
    const QString folder = QString::fromStdString(fixture_.out().string());
    const std::optional<QString> chosen =
        quintorel::SaveDialog::runFileDialog(Form1, QString(), folder);
    QCOMPARE(startsIn, folder);
    QCOMPARE(filters, QStringList{QString::fromUtf8("AVIファイル(*.avi)")});
    QCOMPARE(suffix, QString("avi"));
    QVERIFY(!confirms);
    QCOMPARE(chosen, std::optional<QString>(outPath("clip.avi")));

    // The next run starts with that path; Cancel returns nothing.
    QStringList startsWith;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      startsWith = dialog->selectedFiles();
      dialog->reject();
    });
    QCOMPARE(quintorel::SaveDialog::runFileDialog(Form1, outPath("clip.avi"), QString()),
             std::optional<QString>());
    QCOMPARE(startsWith, QStringList{outPath("clip.avi")});
  }

  void samplesToAClip() {
    open(fs::path(QUINTOREL_SOURCE_DIR) / "samples");
    dialogAnswer_ = outPath("samples.avi");
    ErrorBoxRecorder boxes;
    QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton);
    QCOMPARE(Form1->BitmapListBox->count(), 12);
    create();
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'\n')));
    QCOMPARE(probe(fixture_.out() / "samples.avi"),
             (QStringList{"rawvideo", "pal8", "96", "72", "12", "10/1"}));
  }
};

QTEST_MAIN(CreateClipTest)
#include "create_clip_test.moc"
