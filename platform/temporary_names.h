// The names the writer gives its temporary files, and the removal of those a writer left
// behind: a run stopped by a power loss or kill -9 cannot remove its own.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/file_ops.h"

namespace quintorel {

// ".<name>.quintorel-<suffix>.tmp", the name at most 200 bytes of it.
[[nodiscard]] std::string temporaryName(const std::string& name, const std::string& suffix);
// True for a name temporaryName() makes, with a suffix of six letters or digits.
[[nodiscard]] bool isTemporaryName(const std::string& name);

// A leftover is stale once it has not been written to for this long.
inline constexpr std::chrono::hours kStaleAfter{24};

// Removes from `folder` the regular files the user owns whose names isTemporaryName() takes,
// that were last written more than kStaleAfter ago, and that no process holds: a writer keeps
// its temporary file locked (flock) until it is renamed or removed. Never throws; what cannot
// be read or removed is left.
void removeStaleTemporaries(const std::filesystem::path& folder, FileOps& ops);

}  // namespace quintorel
