// The files installed beside the programs (desktop entry, AppStream metainfo, manual pages,
// changelog) as the tools of a Linux desktop read them, and the version each of them names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "tests/support/cli_run.h"
#include "tests/support/outside_tool.h"

namespace quintorel {
namespace {

std::string sourceFile(const std::string& relative) {
  return (std::filesystem::path(QUINTOREL_SOURCE_DIR) / relative).string();
}

struct Validation {
  const char* name;
  const char* tool;
  std::string file;
  std::string command;  // {} stands for the file's name; standard error is read with the output
  friend void PrintTo(const Validation& v, std::ostream* os) { *os << v.name; }
};

class InstalledFile : public testing::TestWithParam<Validation> {};

// A validator that finds nothing to say prints nothing but a line of success, and exits with 0.
TEST_P(InstalledFile, IsValidForItsValidator) {
  const Validation& v = GetParam();
  if (!test::haveTool(v.tool)) {
    GTEST_SKIP() << v.tool << " is missing; scripts/setup.sh installs it";
  }
  std::string command = "exec 2>&1; " + v.command;
  command.replace(command.find("{}"), 2, test::shellQuote(sourceFile(v.file)));
  const test::ToolResult result = test::runTool(command);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output.find(':'), std::string::npos) << result.output;
}

// man as lintian runs it, on an 80-column terminal, with every warning of groff.
const std::string kManWarnings =
    "LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -E UTF-8 -Tutf8 -Z -l {} >/dev/null";

INSTANTIATE_TEST_SUITE_P(
    Files, InstalledFile,
    testing::Values(Validation{"desktop_entry", "desktop-file-validate", "app/quintorel.desktop",
                               "desktop-file-validate {}"},
                    Validation{"metainfo", "appstreamcli",
                               "app/io.github.quintorel.quintorel.metainfo.xml",
                               "appstreamcli validate --no-net --pedantic --no-color {}"},
                    Validation{"cli_manual_page", "man", "man/quintorel-cli.1", kManWarnings},
                    Validation{"window_manual_page", "man", "man/quintorel.1", kManWarnings}),
    [](const auto& info) { return std::string(info.param.name); });

// The icon at every size the package installs, each as ImageMagick reads it, and the scalable
// one, which ImageMagick renders.
TEST(Icons, ArePicturesOfTheirSizesAndTheScalableOneRenders) {
  if (!test::haveTool("identify")) {
    GTEST_SKIP() << "ImageMagick is missing; scripts/setup.sh installs it";
  }
  const std::string svg = sourceFile("app/icons/quintorel.svg");
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    const std::string png = sourceFile("app/icons/quintorel-" + std::to_string(size) + ".png");
    const test::ToolResult read =
        test::runTool("identify -format '%m %wx%h' " + test::shellQuote(png));
    const std::string side = std::to_string(size);
    EXPECT_EQ(read.output, "PNG " + side + "x" + side) << png;
  }
  const test::ToolResult scalable =
      test::runTool("identify -format '%wx%h' " + test::shellQuote(svg) + " 2>/dev/null");
  EXPECT_EQ(scalable.output, "256x256") << svg;
}

struct VersionMention {
  const char* name;
  std::string file;
  std::string text;  // with {} for the version
  friend void PrintTo(const VersionMention& m, std::ostream* os) { *os << m.name; }
};

class Version : public testing::TestWithParam<VersionMention> {};

TEST_P(Version, IsTheOneTheProgramReports) {
  const test::CliRun reported = test::runCli({"--version"});
  ASSERT_EQ(reported.out.rfind("quintorel-cli ", 0), 0u) << reported.out;
  const std::string version = reported.out.substr(14, reported.out.find('\n') - 14);
  std::string expected = GetParam().text;
  expected.replace(expected.find("{}"), 2, version);
  std::ifstream in(sourceFile(GetParam().file));
  const std::string content{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(content.find(expected), std::string::npos) << GetParam().file << " lacks " << expected;
}

INSTANTIATE_TEST_SUITE_P(
    Files, Version,
    testing::Values(VersionMention{"cli_manual_page", "man/quintorel-cli.1", "\"Quintorel {}\""},
                    VersionMention{"window_manual_page", "man/quintorel.1", "\"Quintorel {}\""},
                    VersionMention{"metainfo", "app/io.github.quintorel.quintorel.metainfo.xml",
                                   "<release version=\"{}\""},
                    VersionMention{"changelog", "packaging/changelog", "quintorel ({})"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quintorel
