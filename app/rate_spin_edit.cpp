// The rate field SpinEdit1.
#include "app/rate_spin_edit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <algorithm>

#include "app/spin_edit_value.h"

namespace quintorel {

RateSpinEdit::RateSpinEdit(QWidget* parent, std::int32_t minValue, std::int32_t maxValue,
                           std::int32_t value)
    : QAbstractSpinBox(parent),
      minValue_(minValue),
      maxValue_(maxValue),
      beep_(&QApplication::beep) {
  // A plain QAbstractSpinBox never rewrites its text by itself; only this class does.
  setValue(value);
  setAccelerated(false);
  // Asks an input method for plain digits; what one commits is checked all the same.
  setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

std::int32_t RateSpinEdit::value() const {
  return readSpinEditValue(text().toStdString(), minValue_);
}

void RateSpinEdit::setValue(std::int32_t value) { setText(QString::number(value)); }

void RateSpinEdit::setText(const QString& text) { lineEdit()->setText(text); }

std::int32_t RateSpinEdit::clamped(std::int64_t value) const {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, minValue_, maxValue_));
}

void RateSpinEdit::stepBy(int steps) { setValue(clamped(std::int64_t{value()} + steps)); }

QAbstractSpinBox::StepEnabled RateSpinEdit::stepEnabled() const {
  // The buttons are never disabled; a step beyond a limit changes nothing.
  return StepUpEnabled | StepDownEnabled;
}

void RateSpinEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: beep_(); return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return;  // the field steps by 1 only
    default: break;
  }
  const QString typed = event->text();
  if (!typed.isEmpty() && typed.front() >= u' ' && typed.front() != QChar(0x7F) &&
      !accepted(typed)) {
    beep_();
    return;
  }
  QAbstractSpinBox::keyPressEvent(event);
}

bool RateSpinEdit::event(QEvent* event) {
  // QAbstractSpinBox hands an input method's text to its line edit here, not through
  // inputMethodEvent(). A commit is taken whole or refused whole, like one key; refused, it
  // still ends the composition, so that none of the input method's text stays in the field.
  if (event->type() == QEvent::InputMethod) {
    const QString committed = static_cast<QInputMethodEvent*>(event)->commitString();
    if (!committed.isEmpty() && !accepted(committed)) {
      beep_();
      QInputMethodEvent ended;
      return QAbstractSpinBox::event(&ended);
    }
  }
  return QAbstractSpinBox::event(event);
}

bool RateSpinEdit::accepted(const QString& text) {
  const QString decimal = QLocale().decimalPoint();
  return std::all_of(text.begin(), text.end(), [&](QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || decimal.contains(c);
  });
}

void RateSpinEdit::focusOutEvent(QFocusEvent* event) {
  // The focus leaves for another control only: a window that loses its activation (to the
  // save dialog, another program) or a pop-up menu keeps the field's focus for its return.
  // Only a number outside the range is rewritten; any other text stays as typed and still
  // reads as the minimum.
  const Qt::FocusReason reason = event->reason();
  if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
    const std::int32_t typed = value();
    if (clamped(typed) != typed) setValue(clamped(typed));
  }
  QAbstractSpinBox::focusOutEvent(event);
}

void RateSpinEdit::resizeEvent(QResizeEvent* event) {
  QAbstractSpinBox::resizeEvent(event);
  fitThreeDigits();
}

void RateSpinEdit::changeEvent(QEvent* event) {
  QAbstractSpinBox::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    fitThreeDigits();
  }
}

void RateSpinEdit::fitThreeDigits() {
  QLineEdit* edit = lineEdit();
  const QMargins margins = edit->textMargins();
  // QLineEdit keeps two pixels free on each side of its text.
  const int area = edit->contentsRect().width() - margins.left() - margins.right() - 2 * 2;
  QFont narrowed = font();
  for (int stretch = 100; stretch > 50; stretch -= 5) {
    narrowed.setStretch(stretch);
    if (QFontMetrics(narrowed).horizontalAdvance(QStringLiteral("888")) <= area) break;
  }
  // Only the stretch is the edit's own; family and size still follow the field's font.
  QFont own;
  own.setStretch(narrowed.stretch());
  edit->setFont(own);
}

}  // namespace quintorel
