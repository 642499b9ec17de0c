// The file browser of the main window: the drive selector, the directory list with the
// path from the root and the subdirectories, the file list, and the current directory they
// keep equal to the one shown.
#include <QStorageInfo>
#include <QTest>
#include <filesystem>
#include <memory>

#include "app/about1.h"
#include "app/tform1.h"
#include "tests/app/support/window_test.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/temp_dir.h"

using quintorel::Form1;
using quintorel::test::clickItem;
using quintorel::test::doubleClickItem;
using quintorel::test::ErrorBoxRecorder;
using quintorel::test::itemTexts;
namespace fs = std::filesystem;

// Each test gets a new temporary tree and a new main window. The tree has top/, holding alpha/
// (with inner/, a1.bmp and a2.bmp), Zeta/, .hidden/ and top.bmp, and top/ is made the process's
// current directory before the window opens. Cleanup undoes all of this in reverse order.
class FileBrowserTest : public QObject {
  Q_OBJECT

 private:
  // Recorded once in initTestCase. Every cleanup restores it before dir_ is reset, because init
  // moves the current directory into the temporary tree.
  fs::path startDirectory_;
  // Recreated by every init, so a test that deletes or adds folders leaves the next test an
  // untouched tree.
  std::unique_ptr<quintorel::test::TempDir> dir_;
  fs::path top_;  // <temp>/top, shown at start; holds alpha/ and Zeta/

  // The directory list's rows for `directory`: every step from the root, then `subdirectories`.
  static QStringList pathRows(const fs::path& directory, const QStringList& subdirectories) {
    // Iterating a path yields the root first and then each name. For example, /tmp/x/top gives
    // "/", "tmp", "x", "top", and the subdirectories are then appended in the order given.
    QStringList rows;
    for (const auto& step : directory) rows << QString::fromStdString(step.string());
    return rows + subdirectories;
  }
  int rowOf(const QString& name) const {
    const QStringList rows = itemTexts(Form1->DirectoryListBox1);
    // lastIndexOf makes a subdirectory row win over a path step of the same name, since
    // subdirectories come after the steps.
    return static_cast<int>(rows.lastIndexOf(name));
  }

 private slots:
  void initTestCase() {
    quintorel::test::setUpTestApplication();
    startDirectory_ = fs::current_path();
  }

  void init() {
    dir_ = std::make_unique<quintorel::test::TempDir>();
    // Made canonical so that comparisons with fs::current_path() hold when the temporary directory
    // is reached through a symbolic link.
    top_ = fs::canonical(dir_->path()) / "top";
    // .hidden must never appear in the directory list. inner appears only once alpha is opened.
    for (const char* sub : {"alpha", "Zeta", ".hidden", "alpha/inner"}) {
      fs::create_directories(top_ / sub);
    }
    quintorel::test::writeSolidBmp(top_ / "top.bmp", 2, 2, 0);
    quintorel::test::writeSolidBmp(top_ / "alpha" / "a1.bmp", 2, 2, 0);
    quintorel::test::writeSolidBmp(top_ / "alpha" / "a2.bmp", 2, 2, 0);
    // Set before the window is built, because the window is expected to start in the current
    // directory.
    fs::current_path(top_);
    Form1 = new quintorel::TForm1;
    quintorel::AboutBox = new quintorel::TAboutBox(Form1);
    Form1->show();
    // Waiting for exposure lets the later synthetic clicks land on laid-out rows.
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
  }

  void cleanup() {
    quintorel::test::destroyWindows();
    fs::current_path(startDirectory_);
    dir_.reset();
  }

  void startsInTheCurrentDirectory() {
    // .hidden is left out, and alpha sorts before Zeta although an uppercase Z sorts before a
    // lowercase a by code point.
    QCOMPARE(itemTexts(Form1->DirectoryListBox1), pathRows(top_, {"alpha", "Zeta"}));
    // The highlighted row is the current directory's own path step.
    QCOMPARE(Form1->DirectoryListBox1->itemIndex(), rowOf("top"));
    QCOMPARE(itemTexts(Form1->filelistbox1), QStringList{"top.bmp"});
    QCOMPARE(Form1->DriveComboBox1->itemText(0), QString("/"));
    QCOMPARE(Form1->DriveComboBox1->currentText(),
             QStorageInfo(QString::fromStdString(top_.string())).rootPath());
  }

  void openingASubdirectoryMakesItCurrent_data() {
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("double-click") << false;
    QTest::newRow("Enter") << true;
  }
  void openingASubdirectoryMakesItCurrent() {
    QFETCH(bool, byEnter);
    const int alpha = rowOf("alpha");
    if (byEnter) {
      // A click alone only selects (see selectingAloneChangesNothing); the Return that follows is
      // what opens the row.
      clickItem(Form1->DirectoryListBox1, alpha);
      QTest::keyClick(Form1->DirectoryListBox1, Qt::Key_Return);
    } else {
      doubleClickItem(Form1->DirectoryListBox1, alpha);
    }
    QCOMPARE(fs::current_path(), top_ / "alpha");
    QCOMPARE(itemTexts(Form1->DirectoryListBox1), pathRows(top_ / "alpha", {"inner"}));
    QCOMPARE(itemTexts(Form1->filelistbox1), (QStringList{"a1.bmp", "a2.bmp"}));
  }

  void openingAStepOfThePathGoesUp() {
    // One row above top is the temporary directory itself. It holds only the top folder and no
    // bitmaps, so the file list goes empty.
    doubleClickItem(Form1->DirectoryListBox1, rowOf("top") - 1);
    QCOMPARE(fs::current_path(), top_.parent_path());
    QCOMPARE(itemTexts(Form1->filelistbox1), QStringList());
  }

  void selectingAloneChangesNothing() {
    clickItem(Form1->DirectoryListBox1, rowOf("alpha"));
    QCOMPARE(fs::current_path(), top_);
    QCOMPARE(itemTexts(Form1->filelistbox1), QStringList{"top.bmp"});
  }

  void addsFromTheDirectoryShown() {
    doubleClickItem(Form1->DirectoryListBox1, rowOf("alpha"));
    // Current directory moved elsewhere behind the browser's back, as a save dialog may.
    fs::current_path(top_ / "Zeta");
    // SpeedButton1 takes the files of alpha, the folder the browser shows. Zeta has no bitmaps, so
    // adding from the process directory would give an empty list.
    QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton);
    QCOMPARE(itemTexts(Form1->BitmapListBox), (QStringList{"a1.bmp", "a2.bmp"}));
  }

  void f5ReadsTheFolderAgain() {
    quintorel::test::writeSolidBmp(top_ / "new.bmp", 2, 2, 0);
    fs::create_directory(top_ / "beta");
    QCOMPARE(itemTexts(Form1->filelistbox1), QStringList{"top.bmp"});  // read once, at start
    // The window must be active and the file list focused for the F5 key click to reach it.
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    Form1->filelistbox1->setFocus();
    QTest::keyClick(Form1->filelistbox1, Qt::Key_F5);
    QCOMPARE(itemTexts(Form1->filelistbox1), (QStringList{"new.bmp", "top.bmp"}));
    // beta falls between alpha and Zeta in the same case-ignoring order.
    QCOMPARE(itemTexts(Form1->DirectoryListBox1), pathRows(top_, {"alpha", "beta", "Zeta"}));
    // Rereading the folder leaves the current directory where it was.
    QCOMPARE(fs::current_path(), top_);
  }

  void aDirectoryThatCannotBeReadKeepsTheOneShown() {
    fs::remove_all(top_ / "alpha");  // gone since the list was read
    ErrorBoxRecorder boxes;
    // rowOf still finds alpha because the list was read before the folder was removed.
    doubleClickItem(Form1->DirectoryListBox1, rowOf("alpha"));
    QCOMPARE(boxes.texts.size(), 1);
    // Only the fixed start and the final full stop are compared, so the text between them is not
    // pinned down.
    QVERIFY2(
        boxes.texts[0].startsWith(QString::fromUtf8("ﾃﾞｨﾚｸﾄﾘ ")) && boxes.texts[0].endsWith(u'.'),
        qPrintable(boxes.texts[0]));
    QCOMPARE(fs::current_path(), top_);
    QCOMPARE(itemTexts(Form1->DirectoryListBox1), pathRows(top_, {"alpha", "Zeta"}));
    QCOMPARE(itemTexts(Form1->filelistbox1), QStringList{"top.bmp"});
  }

  void aVolumeThatCannotBeReadKeepsTheDirectoryShown() {
    // Remembered so the selector can be checked to fall back to it after the failed change.
    const QString volume = Form1->DriveComboBox1->currentText();
    ErrorBoxRecorder boxes;
    // What the selector reports when the user picks a volume whose directory is gone.
    emit Form1->DriveComboBox1->driveChosen(
        QString::fromStdString((top_ / "no such directory").string()));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith(QString::fromUtf8("ﾃﾞｨﾚｸﾄﾘ ")) &&
                 boxes.texts[0].contains(QString::fromUtf8(" を読み込めません: ")),
             qPrintable(boxes.texts[0]));
    QCOMPARE(fs::current_path(), top_);
    // The directory list still holds top, and the file list and current directory match it.
    QCOMPARE(Form1->DirectoryListBox1->directory(), top_);
    QCOMPARE(itemTexts(Form1->filelistbox1), QStringList{"top.bmp"});
    QCOMPARE(Form1->DriveComboBox1->currentText(), volume);
  }
};

QTEST_MAIN(FileBrowserTest)
#include "file_browser_test.moc"
