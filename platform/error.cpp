// The core's error type.
#include "platform/error.h"

#include <utility>

#include "platform/message_catalogue.h"

namespace quintorel {

// A plain text is both what() and the shown message, with nothing to translate.
Error::Error(const std::string& message)
    : std::runtime_error(message), message_(Message::value(message)) {}

// what() holds the message's English rendering.
Error::Error(Message message)
    : std::runtime_error(messageText(message, Language::English)), message_(std::move(message)) {}

}  // namespace quintorel
