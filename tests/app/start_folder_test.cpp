// Starting in a folder that has been deleted since: the window opens in the home folder, with
// no error box in the library's English.
#include <QTest>
#include <filesystem>

#include "app/tform1.h"
#include "tests/app/support/window_test.h"

using quintorel::Form1;
using quintorel::test::ErrorBoxRecorder;
namespace fs = std::filesystem;

class StartFolderTest : public QObject {
  Q_OBJECT

 private:
  quintorel::test::WindowFixture fixture_;

 private slots:
  void initTestCase() { QVERIFY(fixture_.initTestCase()); }
  void init() { fixture_.init(); }
  void cleanup() { fixture_.cleanup(); }

  void aDeletedStartFolderOpensTheHomeFolderWithoutAnError() {
    const fs::path gone = fixture_.dir() / "gone";
    fs::create_directory(gone);
    fs::current_path(gone);
    fs::remove(gone);
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(fixture_.dir().native()));
    ErrorBoxRecorder boxes;
    Form1 = new quintorel::TForm1;
    qputenv("HOME", home);
    fs::current_path(fixture_.dir());
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(Form1->DirectoryListBox1->directory(), fixture_.dir());
  }
};

QTEST_MAIN(StartFolderTest)
#include "start_folder_test.moc"
