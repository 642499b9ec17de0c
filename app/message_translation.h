// Quintorel's own messages from the core, shown in the window's language through Qt's
// translation system.
#pragma once

#include <QString>

#include "platform/message.h"

namespace quintorel {

// The context under which the core's English patterns stand in the translation file.
inline constexpr const char* kMessageContext = "quintorel::Message";

// The message with its pattern and those of its arguments translated; a text without a
// pattern, or a pattern without a translation, stays as it is.
QString translatedText(const Message& message);

}  // namespace quintorel
