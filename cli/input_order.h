// The command line's inputs added to the list: a directory's files in the order asked for.
#pragma once

#include <ostream>

#include "cli/command_line.h"
#include "composition/composition_list.h"
#include "composition/status_text.h"
#include "composition/work_progress.h"
#include "platform/bitmap.h"

namespace quintorel::cli {

// Adds `line`'s inputs in the order given, as addPaths adds them, a directory's files in
// `line.order`. In name order, a directory whose names would come otherwise in number order
// (pan1, pan10, pan100, ..., pan2) is reported on `warnings`, and its files still go by name.
// A cancellation through `progress` stops the adding.
void addInputs(const CommandLine& line, CompositionList& list, StatusText& frameCount,
               const LoadOptions& options, std::ostream& warnings,
               WorkProgress* progress = nullptr);

}  // namespace quintorel::cli
