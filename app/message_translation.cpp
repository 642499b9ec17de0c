// The core's messages through the installed translators.
#include "app/message_translation.h"

#include <QCoreApplication>
#include <string>
#include <vector>

#include "platform/message_catalogue.h"

namespace quintorel {

namespace {

std::string translatedUtf8(const Message& message) {
  if (message.id == MessageId::Text) return message.text;
  const std::string english(messagePattern(message.id, Language::English));
  const std::string pattern =
      QCoreApplication::translate(kMessageContext, english.c_str()).toStdString();
  std::vector<std::string> args;
  args.reserve(message.args.size());
  for (const Message& arg : message.args) args.push_back(translatedUtf8(arg));
  // Filled after translating, so an argument holding "%2" is never taken for a placeholder.
  return fillPattern(pattern, args);
}

}  // namespace

QString translatedText(const Message& message) {
  const std::string text = translatedUtf8(message);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace quintorel
