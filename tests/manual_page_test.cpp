// quintorel-cli's manual page against its --help: both are written by hand, and this keeps the
// synopsis and every option, with the words that describe it, the same in both.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/cli_run.h"

namespace quintorel {
namespace {

// An option's names as both show them ("-r, --rate RATE") and its one-line description.
using Option = std::pair<std::string, std::string>;

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// A line of roff as the reader sees it: the font changes gone and the escapes the page uses
// resolved; a line of one of the font macros loses the macro.
std::string shownText(std::string line) {
  for (const char* macro : {".B ", ".I "}) {
    if (line.rfind(macro, 0) == 0) line.erase(0, 3);
  }
  for (const char* font : {"\\fB", "\\fI", "\\fR", "\\fP"}) replaceAll(line, font, "");
  replaceAll(line, "\\-", "-");
  replaceAll(line, "\\(dq", "\"");
  replaceAll(line, "\\~", " ");
  return line;
}

std::vector<std::string> linesOf(std::istream& in) {
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Usage {
  std::string synopsis;         // the usage line without "usage: "
  std::vector<Option> options;  // in the order shown
};

// The usage line, then an option on each line that is indented, its names parted from its
// description by two spaces or more.
Usage readHelp(const std::string& help) {
  std::istringstream in(help);
  const std::vector<std::string> lines = linesOf(in);
  Usage usage;
  if (lines.empty() || lines.front().rfind("usage: ", 0) != 0) return usage;
  usage.synopsis = lines.front().substr(7);
  for (const std::string& line : lines) {
    if (line.rfind("  ", 0) != 0) continue;
    const std::string entry = line.substr(line.find_first_not_of(' '));
    const std::size_t gap = entry.find("  ");
    if (gap == std::string::npos) continue;
    usage.options.emplace_back(entry.substr(0, gap),
                               entry.substr(entry.find_first_not_of(' ', gap)));
  }
  return usage;
}

// The SYNOPSIS joined into one line, and from OPTIONS each .TP's tag line with the line after.
Usage readManualPage(const std::filesystem::path& page) {
  std::ifstream in(page);
  const std::vector<std::string> lines = linesOf(in);
  Usage usage;
  std::string section;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind(".SH ", 0) == 0) {
      section = line.substr(4);
    } else if (section == "SYNOPSIS" && line.rfind(".\\\"", 0) != 0) {
      usage.synopsis += (usage.synopsis.empty() ? "" : " ") + shownText(line);
    } else if (section == "OPTIONS" && line == ".TP" && i + 2 < lines.size()) {
      usage.options.emplace_back(shownText(lines[i + 1]), shownText(lines[i + 2]));
    }
  }
  return usage;
}

class QuintorelCliManualPage : public testing::Test {
 protected:
  void SetUp() override {
    const test::CliRun help = test::runCli({"--help"});
    ASSERT_EQ(help.status, 0);
    help_ = readHelp(help.out);
    page_ = readManualPage(std::filesystem::path(QUINTOREL_SOURCE_DIR) / "man" / "quintorel-cli.1");
  }

  Usage help_, page_;
};

TEST_F(QuintorelCliManualPage, HasTheSynopsisOfTheHelp) {
  ASSERT_FALSE(help_.synopsis.empty());
  EXPECT_EQ(page_.synopsis, help_.synopsis);
}

TEST_F(QuintorelCliManualPage, DescribesTheOptionsOfTheHelpInTheirOrderAndWords) {
  ASSERT_GE(help_.options.size(), 5u);
  EXPECT_EQ(page_.options, help_.options);
}

}  // namespace
}  // namespace quintorel
