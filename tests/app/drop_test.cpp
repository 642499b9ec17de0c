// Files and folders dropped from a file manager onto the composition list: appended in the
// drop's order, a folder as Add all adds its files, a file as Add one adds it, with the same
// messages and failure rule.
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/tform1.h"
#include "tests/app/support/window_test.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/temp_dir.h"

using quintorel::Form1;
using quintorel::test::ErrorBoxRecorder;
using quintorel::test::itemTexts;
namespace fs = std::filesystem;

namespace {

QString panel() { return Form1->StatusBar1->panel(0)->text(); }

// Drags `urls` onto the composition list and drops them there, as a file manager does; false
// when the list refuses the drag.
bool drop(const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  QWidget* viewport = Form1->BitmapListBox->viewport();
  const QPoint at = viewport->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &dropped);
  return dropped.isAccepted();
}

QUrl fileUrl(const fs::path& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path.string()));
}

// A file: URL as a file manager sends it for a name that is not valid UTF-8: every byte of the
// path that is not plain ASCII percent-encoded.
QUrl encodedFileUrl(const fs::path& path) {
  return QUrl::fromEncoded("file://" +
                           QByteArray::fromStdString(path.native()).toPercentEncoding("/"));
}

}  // namespace

class DropTest : public QObject {
  Q_OBJECT

 private:
  quintorel::test::WindowFixture fixture_;
  fs::path folder_, loose_;

 private slots:
  void initTestCase() { QVERIFY(fixture_.initTestCase()); }
  void init() {
    fixture_.init();
    folder_ = fixture_.dir() / "folder";
    loose_ = fixture_.dir() / "loose";
    fs::create_directories(folder_);
    fs::create_directories(loose_);
    for (const char* name : {"b.bmp", "A.bmp"}) {
      quintorel::test::writeSolidBmp(folder_ / name, 4, 4, 0x102030);
    }
    for (const char* name : {"x.bmp", "y.bmp"}) {
      quintorel::test::writeSolidBmp(loose_ / name, 4, 4, 0x405060);
    }
    quintorel::test::openWindows(fixture_.dir());
  }
  void cleanup() { fixture_.cleanup(); }

  void filesAndFoldersAreAppendedInTheDropsOrder() {
    ErrorBoxRecorder boxes;
    QVERIFY(drop({fileUrl(loose_ / "y.bmp"), fileUrl(folder_), fileUrl(loose_ / "x.bmp")}));
    QCOMPARE(itemTexts(Form1->BitmapListBox), (QStringList{"y.bmp", "A.bmp", "b.bmp", "x.bmp"}));
    QCOMPARE(panel(), QString::fromUtf8("フレーム数4"));
    QVERIFY(boxes.texts.isEmpty());
    // A second drop appends after the first.
    QVERIFY(drop({fileUrl(loose_ / "y.bmp")}));
    QCOMPARE(Form1->BitmapListBox->count(), 5);
  }

  void aFailingFileStopsTheDropKeepingWhatCameBefore() {
    quintorel::test::writeFile(loose_ / "notes.txt", std::string("a shopping list, not a picture"));
    ErrorBoxRecorder boxes;
    QVERIFY(drop({fileUrl(loose_ / "x.bmp"), fileUrl(loose_ / "notes.txt"), fileUrl(folder_)}));
    QCOMPARE(boxes.texts, QStringList{QString::fromUtf8("ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です.")});
    QCOMPARE(itemTexts(Form1->BitmapListBox), QStringList{"x.bmp"});
    QCOMPARE(panel(), QString::fromUtf8("フレーム数1"));
  }

  void namesThatAreNotUtf8KeepTheirBytes() {
    const std::string name = "\xff\xfe frame.bmp";
    const fs::path odd = fixture_.dir() / "\x83\x74\x83\x8c";  // a folder named in Shift_JIS
    fs::create_directories(odd);
    quintorel::test::writeSolidBmp(loose_ / name, 4, 4, 0x405060);
    quintorel::test::writeSolidBmp(odd / "z.bmp", 4, 4, 0x405060);
    ErrorBoxRecorder boxes;
    QVERIFY(drop({encodedFileUrl(loose_ / name), encodedFileUrl(odd), fileUrl(loose_ / "x.bmp")}));
    QVERIFY(boxes.texts.isEmpty());
    const quintorel::CompositionList& list = Form1->compositionList();
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.text(0), name);
    QCOMPARE(list.text(1), std::string("z.bmp"));
    QCOMPARE(list.text(2), std::string("x.bmp"));
    // The save dialog, opened from that folder, starts in the nearest folder Qt can name.
    Form1->DirectoryListBox1->setDirectory(odd);
    QString started;
    Form1->SaveAVIDialog.setRunner([&](QWidget*, const QString&, const QString& directory) {
      started = directory;
      return std::optional<QString>();
    });
    QTest::mouseClick(Form1->SpeedButton3, Qt::LeftButton);
    QCOMPARE(started, QString::fromStdString(fixture_.dir().string()));
  }

  void aDragOfAnythingButLocalFilesIsRefused() {
    QVERIFY(!drop({QUrl("https://example.org/frame.bmp")}));
    QVERIFY(!drop({}));
    QCOMPARE(Form1->BitmapListBox->count(), 0);
  }
};

QTEST_MAIN(DropTest)
#include "drop_test.moc"
