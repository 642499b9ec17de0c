// The application's error box.
#include "app/error_box.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <utility>

#include "app/message_translation.h"
#include "app/path_text.h"
#include "platform/error.h"

namespace quintorel {

namespace {

ErrorBoxHook& hook() {
  static ErrorBoxHook instance;
  return instance;
}

// The window the box is centred over: the active one, or, when another program is active (a
// file manager a drop came from), the first of ours that shows.
QWidget* owner() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && window->windowType() == Qt::Window) return window;
  }
  return nullptr;
}

void show(const QString& message, const QString& informative) {
  // Always a full stop, even behind a message that ends in one.
  const QString text = message + u'.';
  const QString title = QCoreApplication::applicationName();
  if (hook()) {
    hook()(text, title, informative);
    return;
  }
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, owner());
  box.setInformativeText(informative);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace

void showErrorBox(const std::string& message) {
  show(QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())), {});
}

void showErrorBox(const Error& error) {
  const QString file =
      error.file().empty() ? QString() : QDir::toNativeSeparators(pathText(error.file()));
  show(translatedText(error.message()), file);
}

ErrorBoxHook setErrorBoxHook(ErrorBoxHook replacement) {
  return std::exchange(hook(), std::move(replacement));
}

}  // namespace quintorel
