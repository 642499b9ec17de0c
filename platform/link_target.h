// The file a write to a path lands in: the path itself, or the file its symbolic links lead to.
#pragma once

#include <filesystem>

namespace quintorel {

// Follows `path` while it names a symbolic link, each link read relative to its own directory,
// and returns the first path that is not a link: an existing file, or where a new file is to
// be made (a dangling link's end). Throws std::system_error with ELOOP after as many links as
// the system itself follows, or with the errno of a link that can't be read.
[[nodiscard]] std::filesystem::path followLinks(const std::filesystem::path& path);

}  // namespace quintorel
