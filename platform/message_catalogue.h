// The patterns of Quintorel's own messages in English and in Japanese, and a message made
// into text with either.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/message.h"

namespace quintorel {

enum class Language { English, Japanese };

// The pattern of `id` (empty for MessageId::Text), with %1, %2 ... for its arguments.
std::string_view messagePattern(MessageId id, Language language);

// Every id that has a pattern, in the enum's order.
std::span<const MessageId> messageIds();

// `pattern` with each %N replaced by `args`[N-1]; a % not followed by a digit that names an
// argument stays as it is.
std::string fillPattern(std::string_view pattern, const std::vector<std::string>& args);

// The message in `language`, its arguments made into text first.
std::string messageText(const Message& message, Language language);

// Japanese when the locale the environment names (LC_ALL, LC_MESSAGES, LANG, the first one
// set) is a Japanese one, English otherwise.
Language languageOfEnvironment();

}  // namespace quintorel
