// The rate field SpinEdit1: how its text is read, what typing it refuses, and when it brings
// its text into 1 .. 120.
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "app/rate_spin_edit.h"
#include "app/spin_edit_value.h"
#include "tests/app/support/window_test.h"

using quintorel::RateSpinEdit;

// Runs RateSpinEdit alone in a small window, with a line edit as a second control that can take
// the focus.
class RateFieldTest : public QObject {
  Q_OBJECT

 private:
  // window_ owns the field and the line edit; resetting it in cleanup deletes both.
  std::unique_ptr<QWidget> window_;
  RateSpinEdit* field_ = nullptr;
  QLineEdit* elsewhere_ = nullptr;  // somewhere for the focus to go
  // Counts each refusal the field signals through the callback set with setBeep; init resets it to
  // zero.
  int beeps_ = 0;

  // Types `text` key by key; characters without a key of their own arrive as text alone, as
  // an input method delivers them.
  void type(const QString& text) {
    for (QChar c : text) {
      // ASCII characters have key codes of their own. Any other character is sent as Key_unknown
      // carrying the character as its text.
      if (c.unicode() < 0x80) {
        QTest::keyClick(field_, c.toLatin1());
      } else {
        QTest::sendKeyEvent(QTest::Click, field_, Qt::Key_unknown, QString(c), Qt::NoModifier);
      }
    }
  }

  void focusField() {
    field_->setFocus();
    // Focus arrives through events, so QTRY_VERIFY keeps processing them until the field has it.
    QTRY_VERIFY(field_->hasFocus());
  }

 private slots:
  void initTestCase() { quintorel::test::setUpTestApplication(); }

  void init() {
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    // The field runs from 1 to 120 and starts at 10, which is the text the commit tests expect
    // when nothing is taken.
    field_ = new RateSpinEdit(window_.get(), 1, 120, 10);
    elsewhere_ = new QLineEdit(window_.get());
    layout->addWidget(field_);
    layout->addWidget(elsewhere_);
    beeps_ = 0;
    field_->setBeep([this] { ++beeps_; });
    window_->show();
    // The window must be active before focusField can give the field the focus.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    focusField();
  }

  void cleanup() { window_.reset(); }

  void textIsReadAsAWholeNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("in range") << "120" << 120;
    QTest::newRow("leading spaces and plus sign") << "  +42" << 42;
    QTest::newRow("zero is read, not clamped") << "0" << 0;
    QTest::newRow("negative is read, not clamped") << "-3" << -3;
    QTest::newRow("beyond the maximum is read") << "500" << 500;
    QTest::newRow("hexadecimal after a dollar") << "$1F" << 31;
    QTest::newRow("signed hexadecimal") << "-$10" << -16;
    QTest::newRow("largest int32") << "2147483647" << 2147483647;
    QTest::newRow("smallest int32") << "-2147483648" << int(-2147483647 - 1);
    // A number past the int32 range is not read; like any unreadable text, it yields the fallback
    // 1.
    QTest::newRow("past int32 gives the minimum") << "2147483648" << 1;
    QTest::newRow("empty gives the minimum") << "" << 1;
    QTest::newRow("lone minus gives the minimum") << "-" << 1;
    QTest::newRow("lone dollar gives the minimum") << "$" << 1;
    QTest::newRow("decimal separator gives the minimum") << "2.5" << 1;
    QTest::newRow("trailing space gives the minimum") << "12 " << 1;
    QTest::newRow("letters behind gives the minimum") << "12a" << 1;
    QTest::newRow("space after the sign gives the minimum") << "- 5" << 1;
    // Only spaces are skipped before the number, so a leading tab makes the text unreadable.
    QTest::newRow("tab is not a space") << "\t5" << 1;
    QTest::newRow("full-width digits give the minimum") << QString::fromUtf8("１２") << 1;
  }
  void textIsReadAsAWholeNumber() {
    QFETCH(QString, text);
    QFETCH(int, value);
    // The second argument is returned for any text that is not a whole number. Here it is 1, the
    // field's minimum.
    QCOMPARE(quintorel::readSpinEditValue(text.toStdString(), 1), value);
  }

  void typingRefusesWithABeep_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("beeps");
    // The locale's decimal point is typed as accepted, although reading such text yields the
    // fallback (see "2.5" above).
    const QString point = QLocale().decimalPoint();
    QTest::newRow("digits") << QString("42") << QString("42") << 0;
    QTest::newRow("signs and the decimal separator") << "+-" + point << "+-" + point << 0;
    // A refused character is dropped with one beep, and the characters around it are kept.
    QTest::newRow("a letter") << QString("4x2") << QString("42") << 1;
    QTest::newRow("a space") << QString("1 2") << QString("12") << 1;
    QTest::newRow("a dollar sign") << QString("$1") << QString("1") << 1;
    QTest::newRow("a full-width digit") << QString::fromUtf8("１") << "" << 1;
  }
  void typingRefusesWithABeep() {
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, beeps);
    // Each row starts from an empty field so that the text compared is only what was typed.
    field_->setText(QString());
    type(typed);
    QCOMPARE(field_->text(), text);
    QCOMPARE(beeps_, beeps);
  }

  // What an input method commits arrives as one QInputMethodEvent at the focus object, after
  // the text it composed (the preedit) was shown in the field.
  void inputMethodCommitIsTakenOrRefusedWhole_data() {
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("beeps");
    QTest::newRow("full-width digits") << QString::fromUtf8("２５") << "10" << 1;
    // The commit is refused as a whole: "2５" leaves "10" unchanged rather than appending the 2,
    // and it beeps once.
    QTest::newRow("a full-width digit behind a digit") << QString::fromUtf8("2５") << "10" << 1;
    QTest::newRow("kana") << QString::fromUtf8("にじゅうご") << "10" << 1;
    // Plain digits are appended at the caret, which End placed after "10", giving "1025".
    QTest::newRow("plain digits") << QString("25") << QString("1025") << 0;
  }
  void inputMethodCommitIsTakenOrRefusedWhole() {
    QFETCH(QString, committed);
    QFETCH(QString, text);
    QFETCH(int, beeps);
    QTest::keyClick(field_, Qt::Key_End);
    QObject* target = QGuiApplication::focusObject();
    QVERIFY(target);
    // The preedit is shown first, as an input method shows it, and then the same string is
    // committed.
    QInputMethodEvent composing(committed, {});
    QApplication::sendEvent(target, &composing);
    QInputMethodEvent commit;
    commit.setCommitString(committed);
    QApplication::sendEvent(target, &commit);
    QCOMPARE(field_->text(), text);
    QCOMPARE(beeps_, beeps);
    // value() follows the text, so a refused commit leaves it at 10.
    QCOMPARE(field_->value(), text.toInt());
  }

  void losingTheWindowsActivationKeepsTheText() {
    field_->setText("500");
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Losing activation does not clamp: "500" survives both deactivation and reactivation.
    QVERIFY(!window_->isActiveWindow());
    QCOMPARE(field_->text(), QString("500"));
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTRY_VERIFY(field_->hasFocus());
    QCOMPARE(field_->text(), QString("500"));
    // Moving on to another control brings it into range.
    QTest::keyClick(field_, Qt::Key_Tab);
    QTRY_VERIFY(elsewhere_->hasFocus());
    // Only leaving the field for another control clamps 500 to 120.
    QCOMPARE(field_->text(), QString("120"));
  }

  void backspaceEdits() {
    QTest::keyClick(field_, Qt::Key_End);
    QTest::keyClick(field_, Qt::Key_Backspace);
    // End then Backspace on "10" removes the 0 without a beep.
    QCOMPARE(field_->text(), QString("1"));
    QCOMPARE(beeps_, 0);
  }

  void enterIsRefusedAndCommitsNothing() {
    field_->setText(QString());
    QTest::keyClicks(field_, "500");
    QTest::keyClick(field_, Qt::Key_Return);
    QTest::keyClick(field_, Qt::Key_Enter);
    QCOMPARE(field_->text(), QString("500"));
    // Return and Enter are each refused with one beep, and neither brings 500 into range.
    QCOMPARE(beeps_, 2);
  }

  void leavingBringsANumberIntoRange_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("left");
    QTest::newRow("0 becomes 1") << QString("0") << QString("1");
    QTest::newRow("500 becomes 120") << QString("500") << QString("120");
    QTest::newRow("negative becomes 1") << QString("-7") << QString("1");
    QTest::newRow("in range stays") << QString("55") << QString("55");
    // " +55" reads as 55, which is in range, so the text stays exactly as typed instead of being
    // rewritten to "55".
    QTest::newRow("in range stays as typed") << QString(" +55") << QString(" +55");
    // $FF reads as 255 and is brought down to the maximum, 120.
    QTest::newRow("hexadecimal beyond the maximum") << QString("$FF") << QString("120");
    // Not a number: it reads as the minimum, which is in range, so nothing is rewritten.
    QTest::newRow("not a number stays") << QString("2.5") << QString("2.5");
    QTest::newRow("empty stays") << QString("") << QString("");
  }
  void leavingBringsANumberIntoRange() {
    QFETCH(QString, text);
    QFETCH(QString, left);
    field_->setText(text);
    QCOMPARE(field_->text(), text);  // nothing happens while the field keeps the focus
    QTest::keyClick(field_, Qt::Key_Tab);
    QTRY_VERIFY(elsewhere_->hasFocus());
    QCOMPARE(field_->text(), left);
  }

  void steppingStaysInRange_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("stepped");
    QTest::newRow("up from 10") << "10" << int(Qt::Key_Up) << "11";
    QTest::newRow("down from 10") << "10" << int(Qt::Key_Down) << "9";
    QTest::newRow("up at 120 changes nothing") << "120" << int(Qt::Key_Up) << "120";
    QTest::newRow("down at 1 changes nothing") << "1" << int(Qt::Key_Down) << "1";
    // Stepping first brings out-of-range text into range, so Up from 500 gives 120 rather than
    // 501.
    QTest::newRow("up from a typed 500") << "500" << int(Qt::Key_Up) << "120";
    QTest::newRow("down from a typed 0") << "0" << int(Qt::Key_Down) << "1";
    // "abc" reads as the minimum, 1, so one step up gives 2.
    QTest::newRow("up from text that reads as 1") << "abc" << int(Qt::Key_Up) << "2";
    // Page Up leaves 10 as it is.
    QTest::newRow("page up steps by 1 at most") << "10" << int(Qt::Key_PageUp) << "10";
  }
  void steppingStaysInRange() {
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(QString, stepped);
    field_->setText(text);
    QTest::keyClick(field_, Qt::Key(key));
    QCOMPARE(field_->text(), stepped);
    QCOMPARE(beeps_, 0);
  }

  void buttonsStepByOne() {
    // The style computes where it draws the arrow buttons, so the clicks below land on the up and
    // down buttons.
    QStyleOptionSpinBox option;
    option.initFrom(field_);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.frame = true;
    const QRect up =
        field_->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, field_);
    const QRect down = field_->style()->subControlRect(QStyle::CC_SpinBox, &option,
                                                       QStyle::SC_SpinBoxDown, field_);

    field_->setText("119");
    // Three clicks up from 119 stop at 120, the maximum.
    for (int i = 0; i < 3; ++i) QTest::mouseClick(field_, Qt::LeftButton, {}, up.center());
    QCOMPARE(field_->text(), QString("120"));
    // One click down from the maximum gives 119.
    QTest::mouseClick(field_, Qt::LeftButton, {}, down.center());
    QCOMPARE(field_->text(), QString("119"));
  }
};

QTEST_MAIN(RateFieldTest)
#include "rate_field_test.moc"
