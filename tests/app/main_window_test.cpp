// The main window TForm1 driven through its controls: start-up state, the composition
// list's handlers by clicks and double-clicks, the error box, the hint panel, the tab order
// and the about button.
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/about1.h"
#include "app/tform1.h"
#include "tests/app/support/window_test.h"
#include "tests/support/bmp_fixture.h"

using quintorel::AboutBox;
using quintorel::Form1;
using quintorel::TAboutBox;
using quintorel::TForm1;
using namespace quintorel::test;

namespace {

// Panel 0's text before anything has refreshed it. It differs from every count(n) text, so
// comparing against it shows that no refresh has happened yet.
const QString kInitialCount = QString::fromUtf8("フレーム数　：");
// Panel 0's text after a refresh with n entries in the composition list; for example, count(5)
// after Add all has appended five files.
QString count(int n) { return QString::fromUtf8("フレーム数%1").arg(n); }

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // fixture_ supplies each test's folder through dir() along with the set-up and tear-down steps.
  // Tests write their files into that folder before calling open().
  quintorel::test::WindowFixture fixture_;

  // Shows the windows on the fixture's folder, so files must exist before this call to be listed.
  // startUpState writes one.bmp first and then expects it in filelistbox1.
  void open() { quintorel::test::openWindows(fixture_.dir()); }

  // Panel 0 holds the frame count and panel 1 the hint text, as the tests below read them.
  QString panel(int index) const { return Form1->StatusBar1->panel(index)->text(); }
  void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

 private slots:
  void initTestCase() { QVERIFY(fixture_.initTestCase()); }
  void init() { fixture_.init(); }
  void cleanup() { fixture_.cleanup(); }

  void startUpState() {
    writeSolidBmp(fixture_.dir() / "one.bmp", 4, 4, 0);
    open();
    QCOMPARE(Form1->windowTitle(), QString("Quintorel ver.1.00  by Marovek"));
    QCOMPARE(Form1->size(), QSize(505, 350));
    // Equal minimum and maximum sizes keep the window at 505 x 350, so it cannot be resized.
    QCOMPARE(Form1->minimumSize(), Form1->maximumSize());
    QVERIFY(!(Form1->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(Form1->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(Form1->pos(), QPoint(202, 232));
    QCOMPARE(panel(0), kInitialCount);
    QCOMPARE(panel(1), QString::fromUtf8("ヒント"));
    QCOMPARE(Form1->SpinEdit1->text(), QString("10"));
    QVERIFY(!Form1->CheckBox1->isChecked());
    QCOMPARE(Form1->BitmapListBox->count(), 0);
    QCOMPARE(itemTexts(Form1->filelistbox1), QStringList{"one.bmp"});
    // Focus starts on the drive combo box, the first control in the cycle walked by
    // tabWalksTheSixControls.
    QCOMPARE(Form1->focusWidget(), Form1->DriveComboBox1);
    QVERIFY(!AboutBox->isVisible());
    // Hints live apart from Qt's tool tips, so no control can pop one up.
    for (const QWidget* window : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(AboutBox)}) {
      for (const QWidget* control : window->findChildren<QWidget*>()) {
        // The control's object name is the failure message, so a failure names the control that
        // carries a tool tip.
        QVERIFY2(control->toolTip().isEmpty(), qPrintable(control->objectName()));
      }
    }
  }

  // The rate field's text area holds three digits whole in the field's font.
  void rateFieldShowsThreeDigitsWhole() {
    open();
    auto* edit = Form1->SpinEdit1->findChild<QLineEdit*>();
    QVERIFY(edit);
    // Setting 120 makes the field show three digits, the text whose width is measured below.
    Form1->SpinEdit1->setValue(120);
    const QMargins margins = edit->textMargins();
    // QLineEdit keeps two pixels free on each side of its text.
    const int area = edit->contentsRect().width() - margins.left() - margins.right() - 2 * 2;
    // Three eights give the width of the widest three-digit text in this font.
    const int widest = edit->fontMetrics().horizontalAdvance(QStringLiteral("888"));
    QVERIFY2(widest <= area, qPrintable(QStringLiteral("%1 > %2").arg(widest).arg(area)));
    QCOMPARE(edit->text(), QString("120"));
  }

  void tabWalksTheSixControls() {
    open();
    // Key clicks are sent to the current focus widget, which is only reliable once the window is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QCOMPARE(QApplication::focusWidget(), Form1->DriveComboBox1);
    // Six Tabs from the drive combo box visit these controls and end back on the combo box, so the
    // order forms a closed cycle.
    const QList<QWidget*> walk = {Form1->DirectoryListBox1, Form1->filelistbox1,
                                  Form1->BitmapListBox,     Form1->CheckBox1,
                                  Form1->SpinEdit1,         Form1->DriveComboBox1};
    for (QWidget* next : walk) {
      // Each Tab goes to whichever widget the previous Tab left focused.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
  }

  // The names cover upper and lower case, numbered names, a name starting with a dot and, below, a
  // directory whose name ends in .bmp.
  void addAllAppendsInFileListOrder() {
    for (const char* name :
         {"b.bmp", "A.bmp", "c.bmp", "frame2.bmp", "frame10.bmp", ".hidden.bmp"}) {
      writeSolidBmp(fixture_.dir() / name, 2, 2, 0x808080);
    }
    std::filesystem::create_directory(fixture_.dir() / "sub.bmp");
    open();
    // frame10.bmp sorts before frame2.bmp, so names compare character by character rather than by
    // number. .hidden.bmp and the sub.bmp directory are not listed.
    const QStringList order = {"A.bmp", "b.bmp", "c.bmp", "frame10.bmp", "frame2.bmp"};
    QCOMPARE(itemTexts(Form1->filelistbox1), order);

    // SpeedButton1 appends every file in filelistbox1 to the composition list and then refreshes
    // the count.
    click(Form1->SpeedButton1);
    QCOMPARE(itemTexts(Form1->BitmapListBox), order);
    QCOMPARE(panel(0), count(5));
    // A second run appends the same files again, after the first run's.
    click(Form1->SpeedButton1);
    QCOMPARE(itemTexts(Form1->BitmapListBox), order + order);
    QCOMPARE(panel(0), count(10));
  }

  void addAllWithoutFilesStillRefreshes() {
    // The folder holds only a subdirectory, so the file list is empty. Add all then appends
    // nothing, shows no box, and still rewrites panel 0 to count(0).
    std::filesystem::create_directory(fixture_.dir() / "only a directory");
    open();
    // boxes gathers the text, title and informative text of each error box the clicks below raise.
    ErrorBoxRecorder boxes;
    click(Form1->SpeedButton1);
    QCOMPARE(Form1->BitmapListBox->count(), 0);
    QCOMPARE(panel(0), count(0));
    QVERIFY(boxes.texts.isEmpty());
  }

  void addAllStopsAtTheFirstFileThatFails() {
    writeSolidBmp(fixture_.dir() / "a.bmp", 2, 2, 0xFF0000);
    // b.txt sorts between a.bmp and c.bmp. Adding stops at it, so c.bmp is never added.
    quintorel::test::writeFile(fixture_.dir() / "b.txt", std::string("this is no bitmap at all"));
    writeSolidBmp(fixture_.dir() / "c.bmp", 2, 2, 0x00FF00);
    open();
    ErrorBoxRecorder boxes;
    click(Form1->SpeedButton1);
    QCOMPARE(boxes.texts, QStringList{QString::fromUtf8("ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です.")});
    QCOMPARE(boxes.titles, QStringList{"Main_window_test"});
    // Below the described text, the file it was among the folder's many.
    const auto file = std::filesystem::canonical(fixture_.dir()) / "b.txt";
    QCOMPARE(boxes.informativeTexts, QStringList{QString::fromStdString(file.string())});
    QCOMPARE(itemTexts(Form1->BitmapListBox), QStringList{"a.bmp"});
    QCOMPARE(panel(0), kInitialCount);  // the failing add never refreshed it
    // Clicking an entry refreshes the count. The count of 1 confirms that only a.bmp was appended.
    clickItem(Form1->BitmapListBox, 0);
    QCOMPARE(panel(0), count(1));
  }

  void addOneByDoubleClick() {
    writeSolidBmp(fixture_.dir() / "first.bmp", 2, 2, 0);
    writeSolidBmp(fixture_.dir() / "second.bmp", 2, 2, 0);
    open();
    // Each double-click appends the file at row 1, so the same file can be added twice.
    doubleClickItem(Form1->filelistbox1, 1);
    doubleClickItem(Form1->filelistbox1, 1);
    QCOMPARE(itemTexts(Form1->BitmapListBox), (QStringList{"second.bmp", "second.bmp"}));
    QCOMPARE(panel(0), count(2));
  }

  void addOneWithoutACurrentFile() {
    writeSolidBmp(fixture_.dir() / "only.bmp", 2, 2, 0);
    open();
    ErrorBoxRecorder boxes;
    // Below the one item: the double-click selects nothing.
    QTest::mouseDClick(Form1->filelistbox1->viewport(), Qt::LeftButton, {}, QPoint(20, 100));
    // With no current file in the list, the add reports an index-out-of-range box and appends
    // nothing.
    QCOMPARE(boxes.texts, QStringList{QString::fromUtf8("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています.")});
    QCOMPARE(boxes.informativeTexts, QStringList{QString()});  // no file to name
    QCOMPARE(Form1->BitmapListBox->count(), 0);
    QCOMPARE(panel(0), kInitialCount);
  }

  void addedFileKeepsItsContentWhenTheFileChanges() {
    writeSolidBmp(fixture_.dir() / "frame.bmp", 8, 8, 0xFF0000);
    open();
    click(Form1->SpeedButton1);
    // The file is rewritten in blue after it was added. A red preview shows that the entry keeps
    // the picture read when it was added.
    writeSolidBmp(fixture_.dir() / "frame.bmp", 8, 8, 0x0000FF);
    clickItem(Form1->BitmapListBox, 0);
    QCOMPARE(previewColour(), QRgb(0xFF0000));
  }

  void deleteButtonRemovesTheSelectedEntry() {
    // The composition list holds c1.bmp to c5.bmp. The tests below show that row 1 (c2) previews
    // lime, row 2 (c3) blue, and the last entry, c5, cyan.
    quintorel::test::openWithFiveColours(fixture_.dir());
    clickItem(Form1->BitmapListBox, 2);
    QCOMPARE(previewColour(), QRgb(0x0000FF));
    // SpeedButton2 removes the selected entry and then refreshes the count.
    click(Form1->SpeedButton2);
    QCOMPARE(itemTexts(Form1->BitmapListBox),
             (QStringList{"c1.bmp", "c2.bmp", "c4.bmp", "c5.bmp"}));
    QCOMPARE(panel(0), count(4));
    // After the removal no entry is left selected, so a second press has nothing to remove.
    QVERIFY(Form1->BitmapListBox->selectedItems().isEmpty());
    QCOMPARE(previewColour(), QRgb(0x0000FF));  // the removed entry's picture stays
    // With nothing selected the button removes nothing, and still refreshes the count.
    Form1->StatusBar1->panel(0)->clear();
    click(Form1->SpeedButton2);
    QCOMPARE(Form1->BitmapListBox->count(), 4);
    QCOMPARE(panel(0), count(4));
  }

  void deleteButtonOnAnEmptyListRefreshes() {
    open();
    // On an empty list the delete button still replaces kInitialCount with count(0).
    click(Form1->SpeedButton2);
    QCOMPARE(panel(0), count(0));
  }

  void doubleClickOnAnEntryShowsThenRemovesIt() {
    quintorel::test::openWithFiveColours(fixture_.dir());
    // A double-click on row 1 first shows c2's picture and then removes the entry.
    doubleClickItem(Form1->BitmapListBox, 1);
    QCOMPARE(previewColour(), QRgb(0x00FF00));
    QCOMPARE(itemTexts(Form1->BitmapListBox),
             (QStringList{"c1.bmp", "c3.bmp", "c4.bmp", "c5.bmp"}));
    QCOMPARE(panel(0), count(4));
    // Removing every entry leaves the last one shown in the preview.
    while (Form1->BitmapListBox->count() > 0) doubleClickItem(Form1->BitmapListBox, 0);
    QCOMPARE(panel(0), count(0));
    // Row 0 is removed last when c5.bmp is the only entry left, so its cyan stays in the preview.
    QCOMPARE(previewColour(), QRgb(0x00FFFF));
  }

  void arrowKeysShowTheEntry() {
    quintorel::test::openWithFiveColours(fixture_.dir());
    clickItem(Form1->BitmapListBox, 0);
    // Down moves the current row from c1 to c2, and the preview follows the current row, not just
    // mouse clicks.
    QTest::keyClick(Form1->BitmapListBox, Qt::Key_Down);
    QCOMPARE(previewColour(), QRgb(0x00FF00));
  }

  void checkBoxStretchesThePreview() {
    writeSolidBmp(fixture_.dir() / "small.bmp", 50, 50, 0xFF0000);
    open();
    click(Form1->SpeedButton1);
    clickItem(Form1->BitmapListBox, 0);
    // Pixel (128, 104) is the box's bottom-right corner. The 50 x 50 red picture covers it only
    // when stretched.
    auto corner = [] { return Form1->BitmapImage->grab().toImage().pixel(128, 104) & 0xFFFFFF; };
    QVERIFY(corner() != 0xFF0000);
    QTest::mouseClick(Form1->CheckBox1, Qt::LeftButton, {}, QPoint(6, 8));
    QVERIFY(Form1->CheckBox1->isChecked());
    QCOMPARE(corner(), QRgb(0xFF0000));
    QTest::mouseClick(Form1->CheckBox1, Qt::LeftButton, {}, QPoint(6, 8));
    QVERIFY(corner() != 0xFF0000);
    // Stretching the preview leaves the composition list and the count unchanged.
    QCOMPARE(panel(0), count(1));  // fitting touches neither the list nor the count
  }

  // Each step moves the pointer to a control ("Name", or "Name@x,y" for a point in it,
  // "screen@x,y" for a point on the screen) and lets the application go idle; the hint
  // panel then reads the step's text.
  void hintPanelFollowsThePointer_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("panels");
    const QString exit = QString::fromUtf8("終了"), about = QString::fromUtf8("バージョン情報");
    const QString add = QString::fromUtf8("構成ファイル一覧にビットマップファイルを追加");
    const QString remove = QString::fromUtf8("選択されている構成ファイルを削除");
    const QString create = QString::fromUtf8("AVIファイル作成"), hint = QString::fromUtf8("ヒント");
    QTest::newRow("along the tool strip")
        << QStringList{"SpeedButton5", "SpeedButton4", "Panel1@120,30", "SpeedButton1"}
        << QStringList{exit, about, "", add};
    QTest::newRow("from buttons onto group boxes, a list, the status bar")
        << QStringList{"SpeedButton2",  "GroupBox1",    "SpeedButton3",
                       "BitmapListBox", "SpeedButton4", "StatusBar1"}
        << QStringList{remove, "", create, "", about, ""};
    QTest::newRow("nothing with a hint keeps the first text")
        << QStringList{"GroupBox2", "filelistbox1", "SpinEdit1", "Bevel1@3,30"}
        << QStringList{hint, hint, hint, hint};
    QTest::newRow("off the windows")
        << QStringList{"SpeedButton5", "screen@790,590", "SpeedButton5"}
        << QStringList{exit, "", exit};
  }
  void hintPanelFollowsThePointer() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, panels);
    open();
    // Each row starts with the pointer over GroupBox3, which leaves the start-up text in place
    // (see the third row).
    QTest::mouseMove(Form1->GroupBox3);
    // The hint panel is updated once the application goes idle, so each move is followed by
    // draining events.
    quintorel::test::runUntilIdle();
    for (qsizetype i = 0; i < steps.size(); ++i) {
      // A step without "@" gives one part, and at stays unused.
      const QStringList parts = steps[i].split(u'@');
      QPoint at;
      if (parts.size() == 2) {
        at = QPoint(parts[1].section(u',', 0, 0).toInt(), parts[1].section(u',', 1, 1).toInt());
      }
      if (parts[0] == u"screen") {
        // For "screen", at is a position on the screen, so the cursor is set directly instead of
        // moving over a widget.
        QCursor::setPos(at);
      } else {
        auto* control = Form1->findChild<QWidget*>(parts[0]);
        QVERIFY2(control, qPrintable(parts[0]));
        // Without a given point, the pointer goes to the control's centre.
        QTest::mouseMove(control, parts.size() == 2 ? at : control->rect().center());
      }
      quintorel::test::runUntilIdle();
      QCOMPARE(panel(1), panels[i]);
    }
  }

  void hintPanelIsEmptyOverTheAboutBox() {
    open();
    click(Form1->SpeedButton4);
    AboutBox->move(0, 0);  // clear of the main window
    QVERIFY(QTest::qWaitForWindowExposed(AboutBox));
    QTest::mouseMove(Form1->SpeedButton1);
    quintorel::test::runUntilIdle();
    QCOMPARE(panel(1), QString::fromUtf8("構成ファイル一覧にビットマップファイルを追加"));
    // The about box's button shares the object name SpeedButton1 with the main window's, yet
    // moving over it empties the hint panel.
    QTest::mouseMove(AboutBox->SpeedButton1);
    quintorel::test::runUntilIdle();
    QCOMPARE(panel(1), QString());
  }

  void aboutButtonTwiceShowsOneBox() {
    open();
    click(Form1->SpeedButton4);
    // The second click must reuse the box already shown. Counting top-level TAboutBox windows
    // checks that only one exists.
    click(Form1->SpeedButton4);
    QVERIFY(AboutBox->isVisible());
    int boxes = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      boxes += qobject_cast<TAboutBox*>(window) ? 1 : 0;
    }
    QCOMPARE(boxes, 1);
  }

  void exitButtonEndsTheProgramWithTheAboutBoxShown() {
    open();
    click(Form1->SpeedButton4);
    // The click is queued so that it runs inside the event loop started by exec below.
    QTimer::singleShot(0, [] { QTest::mouseClick(Form1->SpeedButton5, Qt::LeftButton); });
    // A fallback timer ends the loop with 1 after ten seconds, so a window that never closes fails
    // the comparison instead of hanging the test.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
    // The event loop ends when the main window closes, although the about box is shown.
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!Form1->isVisible());
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
