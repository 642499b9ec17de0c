// Running outside tools through the shell and capturing what they print.
#include "tests/support/outside_tool.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace quintorel::test {

// popen runs the command through the shell and captures only its standard output, so anything the
// command prints to standard error passes straight through. If the pipe cannot be opened, the
// default-constructed result comes back with empty output.
ToolResult runTool(const std::string& command) {
  ToolResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  std::size_t n;
  // Reads in chunks of up to 4096 bytes until fread returns 0, which happens at end of output or
  // on a read error.
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    result.output.append(buffer.data(), n);
  }
  const int status = pclose(pipe);
  // -1 stands for a shell that did not exit normally, such as one ended by a signal.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool haveTool(const std::string& program) {
  // Asks the shell's own lookup for the program and throws its output away, so only the exit
  // status tells whether it was found.
  return runTool("command -v " + shellQuote(program) + " >/dev/null 2>&1").status == 0;
}

std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quoted text, adds an escaped quote, and reopens it. For example, it's becomes
      // 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace quintorel::test
