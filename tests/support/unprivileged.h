// Running part of a test as someone whom file permissions bind.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace quintorel::test {

// The user nobody, whom a test running as root switches to.
inline constexpr unsigned kNobody = 65534;

// Runs `body` as someone whom the permissions bind. Root reads and writes whatever the
// permissions say, so as root `body` runs in a child process switched to the user nobody,
// with `dir` opened to it for searching; its result comes back through a pipe.
std::string asUnprivileged(const std::filesystem::path& dir,
                           const std::function<std::string()>& body);

}  // namespace quintorel::test
