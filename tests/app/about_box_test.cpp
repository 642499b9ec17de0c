// The about box TAboutBox: its texts, first-show centring and remembered place, the keys
// and the close box that hide it, one instance for every showing.
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include "app/about1.h"
#include "app/tform1.h"
#include "tests/app/support/window_test.h"

using quintorel::AboutBox;
using quintorel::Form1;

// Each test gets a new Form1 and AboutBox from init() and leaves them to destroyWindows() in
// cleanup(), so a position or focus from one test never carries into the next.
class AboutBoxTest : public QObject {
  Q_OBJECT

 private:
  // SpeedButton4 on the main window is the way the box is shown; QTRY_COMPARE keeps running the
  // event loop until the box is active or the wait times out, rather than failing at the first
  // look.
  void showBox() {
    QTest::mouseClick(Form1->SpeedButton4, Qt::LeftButton);
    // qWaitForWindowActive() counts the main window's activity for its dialog too.
    QTRY_COMPARE(QApplication::activeWindow(), AboutBox);
  }

 private slots:
  void initTestCase() { quintorel::test::setUpTestApplication(); }

  // The box is made with Form1 as its parent before Form1 is shown, and both globals are replaced
  // for every test.
  void init() {
    Form1 = new quintorel::TForm1;
    AboutBox = new quintorel::TAboutBox(Form1);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
  }

  void cleanup() { quintorel::test::destroyWindows(); }

  void textsAndFrame() {
    QCOMPARE(AboutBox->windowTitle(), QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報"));
    QCOMPARE(AboutBox->ProductName->text(), QString("Quintorel "));
    QCOMPARE(AboutBox->Version->text(), QString("Version : 1.00"));
    // The licence notice as the copyright's second line, in the window's language, within the
    // panel.
    QCOMPARE(AboutBox->Copyright->text(),
             QString::fromUtf8("Copyright (C) Marovek\nGPL-3.0-or-later のﾌﾘｰｿﾌﾄｳｪｱです (無保証)"));
    QVERIFY(AboutBox->Panel1->contentsRect().contains(AboutBox->Copyright->geometry()));
    // A fixed 294 x 149 client size; equal minimum and maximum sizes leave the user nothing to
    // resize.
    QCOMPARE(AboutBox->size(), QSize(294, 149));
    QCOMPARE(AboutBox->minimumSize(), AboutBox->maximumSize());
    const Qt::WindowFlags flags = AboutBox->windowFlags();
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(AboutBox->OKButton->isDefault());
    // Creation does not show the box; only the SpeedButton4 click in showBox() does.
    QVERIFY(!AboutBox->isVisible());  // made hidden
  }

  void titleBarShowsNoIcon() {
    // The application's icon is the one a window without an icon of its own takes.
    QVERIFY(!QApplication::windowIcon().isNull());
    // Every pixel of the box's own 16 x 16 icon must be fully transparent, so its title bar shows
    // an empty icon instead of the non-null application icon checked above.
    const QImage icon = AboutBox->windowIcon().pixmap(16, 16).toImage();
    QVERIFY(!icon.isNull());
    for (int y = 0; y < icon.height(); ++y) {
      for (int x = 0; x < icon.width(); ++x) QCOMPARE(qAlpha(icon.pixel(x, y)), 0);
    }
  }

  void firstShowingCentresThenTheBoxStaysWhereItWasLeft() {
    showBox();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = AboutBox->frameGeometry();
    // The frame, title bar included, is centred on the primary screen with integer halves: a 1920
    // x 1080 screen and a 296 x 176 frame give (812, 452).
    QCOMPARE(frame.topLeft(),
             QPoint((screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 2));
    // After a move, an OK close and a second showing, the box keeps (30, 40), so centring happens
    // on the first showing only.
    AboutBox->move(30, 40);
    QTest::mouseClick(AboutBox->OKButton, Qt::LeftButton);
    QVERIFY(!AboutBox->isVisible());
    showBox();
    QCOMPARE(AboutBox->pos(), QPoint(30, 40));
  }

  void keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shown");
    QTest::newRow("Enter closes") << int(Qt::Key_Return) << false;
    QTest::newRow("keypad Enter closes") << int(Qt::Key_Enter) << false;
    QTest::newRow("Space on the focused OK button closes") << int(Qt::Key_Space) << false;
    // Escape is expected to leave the box shown, unlike the three keys above.
    QTest::newRow("Escape does nothing") << int(Qt::Key_Escape) << true;
  }
  void keys() {
    QFETCH(int, key);
    QFETCH(bool, shown);
    showBox();
    // The key is sent to whatever holds focus, so OK must be focused for Space to press it.
    QCOMPARE(QApplication::focusWidget(), AboutBox->OKButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(AboutBox->isVisible(), shown);
  }

  void closeBoxHidesTheSameBoxThatComesBack() {
    showBox();
    // A QPointer goes null if its object is deleted, so a live pointer after close() shows the box
    // was hidden, not destroyed.
    QPointer<quintorel::TAboutBox> box = AboutBox;
    QVERIFY(AboutBox->close());
    QVERIFY(box);
    QVERIFY(!box->isVisible());
    showBox();
    QCOMPARE(AboutBox, box.data());
    QVERIFY(box->isVisible());
  }

  void pictureButtonChangesNothing() {
    showBox();
    QTest::mouseClick(AboutBox->SpeedButton1, Qt::LeftButton);
    QVERIFY(AboutBox->isVisible());
    QCOMPARE(QApplication::focusWidget(), AboutBox->OKButton);
  }

  void showingTheBoxLeavesTheRateFieldAsTyped() {
    // Form1 must be active before the focus request can take effect on SpinEdit1.
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    Form1->SpinEdit1->setFocus();
    QTRY_VERIFY(Form1->SpinEdit1->hasFocus());
    Form1->SpinEdit1->setText("500");
    showBox();
    // Showing the box takes focus from SpinEdit1, and the text typed there must come through
    // unchanged.
    QCOMPARE(Form1->SpinEdit1->text(), QString("500"));
  }

  void mainWindowStaysUsable() {
    showBox();
    // Not modal, so clicks on the main window still reach it while the box stays open.
    QVERIFY(!AboutBox->isModal());
    QTest::mouseClick(Form1->SpeedButton2, Qt::LeftButton);  // the delete button's refresh
    QCOMPARE(Form1->StatusBar1->panel(0)->text(), QString::fromUtf8("フレーム数0"));
    QVERIFY(AboutBox->isVisible());
  }
};

QTEST_MAIN(AboutBoxTest)
#include "about_box_test.moc"
