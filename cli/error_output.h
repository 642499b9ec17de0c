// How quintorel-cli prints an error: as the window's error box shows it.
#pragma once

#include <ostream>

#include "platform/error.h"
#include "platform/message_catalogue.h"

namespace quintorel::cli {

// The message in `language` with "." appended on the first line; the file it names, if any,
// on the second.
void printError(const Error& error, Language language, std::ostream& out);

}  // namespace quintorel::cli
