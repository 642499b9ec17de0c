// Start-up's work on the application (title, font, Qt's Japanese texts) and the error box
// that every handler's error reaches.
#include "app/application.h"

#include <QDialogButtonBox>
#include <QFontInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "app/application_setup.h"
#include "app/application_title.h"
#include "app/error_box.h"
#include "app/form_font.h"
#include "app/guarded.h"
#include "platform/error.h"
#include "tests/app/support/window_test.h"

using quintorel::test::ErrorBoxRecorder;

namespace {

// An object whose event handling throws, as a handler without its guard would.
class Thrower : public QObject {
 public:
  // Only QEvent::User throws; every other event goes to QObject::event as usual.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw quintorel::Error("escaped");
    return QObject::event(event);
  }
};

}  // namespace

// Run through the hand-written main() below, so every event these tests post passes through the
// program's own Application.
class ApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { quintorel::test::setUpTestApplication(); }

  void titleComesFromTheFileName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("upper-case Windows name") << QString("FRAMES.EXE") << QString("Frames");
    QTest::newRow("installed program") << QString("/usr/bin/quintorel") << QString("Quintorel");
    // Expected titles come from the file's base name cut at its first full stop, with the first
    // letter upper-cased and the rest lower-cased: "./my.tool.bin" gives "my", then "My";
    // "/tmp/.hidden" is cut at its first byte and gives "".
    QTest::newRow("cut at the first full stop") << QString("./my.tool.bin") << QString("My");
    QTest::newRow("mixed case") << QString("qUINTOREL") << QString("Quintorel");
    QTest::newRow("non-ASCII letters")
        << QString::fromUtf8("/opt/éCLAIR") << QString::fromUtf8("Éclair");
    QTest::newRow("name that starts with a full stop") << QString("/tmp/.hidden") << QString("");
  }
  void titleComesFromTheFileName() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(quintorel::applicationTitleFor(path), title);
  }

  void startUpTitlesThisProgram() {
    // The name start-up gave the application is this test program's file name after the title rule
    // above.
    QCOMPARE(QCoreApplication::applicationName(), QString("Application_test"));
  }

  void formFontIsAJapaneseFont() {
    // Without the substitution the family would fall back to a font without kana.
    const QFontInfo info(quintorel::formFont());
    // QFontInfo reports the font actually resolved, not the one asked for, so this checks the
    // substitution took effect at 12 pixels.
    QCOMPARE(info.family(), QString("IPAPGothic"));
    QCOMPARE(info.pixelSize(), 12);
  }

  void qtButtonsAreJapanese() {
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    // The Cancel button's text from Qt itself is Japanese, so Qt's translations were loaded at
    // start-up.
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("キャンセル"));
  }

  void errorBoxIsAModalErrorWithOneOk() {
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality = Qt::NonModal;
    // showErrorBox() blocks in the box's own event loop, so this zero-delay timer runs while the
    // box is open; it records what it sees and clicks OK, without which the call below would never
    // return.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      text = box->text();
      title = box->windowTitle();
      icon = box->icon();
      buttons = box->standardButtons();
      modality = box->windowModality();
      box->button(QMessageBox::Ok)->click();
    });
    quintorel::showErrorBox("ends in a full stop.");
    // The full stop is added even behind one.
    QCOMPARE(text, QString("ends in a full stop.."));
    QCOMPARE(title, QString("Application_test"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(modality, Qt::ApplicationModal);
  }

  void guardedShowsTheErrorAndStops_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("error of the core") << 0 << "Could not add frame.";
    QTest::newRow("out of memory") << 1 << QString::fromUtf8("ﾒﾓﾘが足りません.");
    QTest::newRow("other standard exception") << 2 << "bad thing.";
  }
  void guardedShowsTheErrorAndStops() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    ErrorBoxRecorder boxes;
    bool rest = false;
    // Each kind of exception is caught and becomes one box: the core's Error and
    // std::runtime_error show their message with a full stop added, and std::bad_alloc shows a
    // fixed Japanese text.
    quintorel::guarded([&] {
      if (kind == 0) throw quintorel::Error("Could not add frame");
      if (kind == 1) throw std::bad_alloc();
      throw std::runtime_error("bad thing");
      rest = true;
    });
    QCOMPARE(boxes.texts, QStringList{text});
    QVERIFY(!rest);
  }

  void exceptionFromAnEventIsShownAndTheLoopGoesOn() {
    ErrorBoxRecorder boxes;
    Thrower thrower;
    // The posted event is delivered during processEvents(); the exception must be caught and shown
    // there, or the loop would stop and the later timer would never set its flag.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    bool later = false;
    QTimer::singleShot(0, [&] { later = true; });
    QCoreApplication::processEvents();
    QTRY_VERIFY(later);
    QCOMPARE(boxes.texts, QStringList{"escaped."});
  }
};

// The program's own application object, so that its notify() is the one events go through.
int main(int argc, char** argv) {
  quintorel::Application application(argc, argv);
  QTEST_SET_MAIN_SOURCE_PATH
  ApplicationTest test;
  // qExec() runs the private slots in declaration order, each _data slot supplying the rows of the
  // test after it.
  return QTest::qExec(&test, argc, argv);
}
#include "application_test.moc"
