// The one error type of the core: it carries the exact text the error box or the CLI shows,
// and, for Quintorel's own messages, the message to show in the user's language.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/message.h"

namespace quintorel {

// The message is shown as it stands, with "." appended by whoever displays it; what() is its
// English text.
class Error : public std::runtime_error {
 public:
  // A described text, or a text that is not Quintorel's own.
  explicit Error(const std::string& message);
  explicit Error(Message message);

  const Message& message() const { return message_; }
  // The file the failure is about, shown below the message; empty when none is known.
  const std::filesystem::path& file() const { return file_; }
  void setFile(std::filesystem::path file) { file_ = std::move(file); }

 private:
  Message message_;
  std::filesystem::path file_;
};

}  // namespace quintorel
