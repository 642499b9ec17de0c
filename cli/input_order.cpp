// Adding the command line's inputs.
#include "cli/input_order.h"

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_messages.h"
#include "composition/file_listing.h"
#include "composition/name_snapshot.h"
#include "composition/number_order.h"
#include "composition/operations.h"

namespace quintorel::cli {

void addInputs(const CommandLine& line, CompositionList& list, StatusText& frameCount,
               const LoadOptions& options, std::ostream& warnings, WorkProgress* progress) {
  // Inputs are added strictly in the order given, so a file named before a directory comes before
  // all of that directory's files.
  for (const std::string& input : line.inputs) {
    if (progress && progress->cancelled()) return;
    const std::filesystem::path path(input);
    std::error_code ignored;
    // The error_code form returns false instead of throwing, so a path that cannot be examined is
    // passed on to addPaths as a file.
    if (!std::filesystem::is_directory(path, ignored)) {
      addPaths({path}, list, frameCount, options, progress);
      continue;
    }
    std::vector<std::string> names = listFileNames(path);
    if (line.order == CommandLine::Order::Number) {
      sortByNumber(names);
    } else if (const auto pair = firstOutOfNumberOrder(names)) {
      warnings << "quintorel-cli: "
               << cliMessage(CliMessageId::OutOfNumberOrder, {input, pair->first, pair->second})
               << "\n";
    }
    addAll(NameSnapshot(path, std::move(names)), list, frameCount, options, progress);
  }
}

}  // namespace quintorel::cli
