// Running quintorel-cli through the shell, its two output streams kept apart.
#include "tests/support/cli_run.h"

#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"

namespace quintorel::test {

CliRun runCli(const std::vector<std::string>& args, const std::filesystem::path& cwd,
              const std::string& locale) {
  // Standard error goes to a directory of its own, so that it never shows among the files the
  // command line writes.
  const TempDir scratch;
  const std::filesystem::path errFile = scratch / "stderr.txt";
  std::string command = "LC_ALL=" + shellQuote(locale) + " " + shellQuote(QUINTOREL_CLI);
  if (!cwd.empty()) command = "cd " + shellQuote(cwd.string()) + " && " + command;
  for (const std::string& arg : args) command.append(" ").append(shellQuote(arg));
  const ToolResult result = runTool(command + " 2>" + shellQuote(errFile.string()));
  const std::vector<std::uint8_t> err = readFile(errFile);
  return {result.status, result.output, std::string(err.begin(), err.end())};
}

}  // namespace quintorel::test
