// Printing an error as the error box shows it.
#include "cli/error_output.h"

namespace quintorel::cli {

void printError(const Error& error, Language language, std::ostream& out) {
  out << messageText(error.message(), language) << ".\n";
  if (!error.file().empty()) out << error.file().string() << "\n";
}

}  // namespace quintorel::cli
