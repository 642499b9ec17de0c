// Reading the window program's command line, before any window or display is needed.
#include "app/start_arguments.h"

#include "platform/message_catalogue.h"

#ifndef QUINTOREL_VERSION
#error "QUINTOREL_VERSION is set by the build"
#endif

namespace quintorel {

namespace {

// Returns the usage in Japanese when the environment's language is Japanese and in English
// otherwise. answerWithoutWindow prints it for --help, and after the reason for a refusal.
std::string usageText(Language language) {
  if (language == Language::Japanese) {
    return "使い方: quintorel [ﾌｧｲﾙまたはﾌｫﾙﾀﾞ...]\n"
           "ﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙの一覧からAVIﾌｧｲﾙを作成するｳｨﾝﾄﾞｳを開きます。指定したﾌｧｲﾙとﾌｫﾙﾀﾞは、\n"
           "ﾄﾞﾛｯﾌﾟしたときと同じように構成ﾌｧｲﾙ一覧に追加されます。\n"
           "  -h, --help   この説明を表示します\n"
           "      --version  ﾊﾞｰｼﾞｮﾝを表示します\n"
           "      --       これより後の引数はすべてﾌｧｲﾙまたはﾌｫﾙﾀﾞです\n";
  }
  return "usage: quintorel [FILE_OR_FOLDER...]\n"
         "Opens the window that makes an AVI clip of a list of BMP pictures; the files and\n"
         "folders given are added to the composition list as a drop adds them.\n"
         "  -h, --help     show this text\n"
         "      --version  show the version\n"
         "      --         every later argument is a file or folder, even one beginning with "
         "\"-\"\n";
}

}  // namespace

StartArguments readStartArguments(int argc, const char* const* argv) {
  StartArguments arguments;
  bool onlyPaths = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Only the first "--" switches to paths; a second one then falls through to the last branch
    // and is kept as a path.
    if (!onlyPaths && arg == "--") {
      onlyPaths = true;
    } else if (!onlyPaths && (arg == "--help" || arg == "-h")) {
      arguments.action = StartArguments::Action::Help;
      return arguments;
    } else if (!onlyPaths && arg == "--version") {
      arguments.action = StartArguments::Action::Version;
      return arguments;
    } else if (!onlyPaths && arg.size() > 1 && arg[0] == '-') {
      arguments.action = StartArguments::Action::Refused;
      arguments.refusal = languageOfEnvironment() == Language::Japanese
                              ? "ｵﾌﾟｼｮﾝ " + arg + " は不明です"
                              : "unknown option " + arg;
      return arguments;
    } else if (!arg.empty()) {
      // Made absolute now: the file browser changes the current directory once it opens.
      std::error_code ignored;
      // The error-code overload throws nothing and returns an empty path when it fails, so the
      // argument is then kept exactly as given.
      std::filesystem::path path = std::filesystem::absolute(arg, ignored);
      arguments.paths.push_back(path.empty() ? std::filesystem::path(arg) : path);
    }
  }
  return arguments;
}

// For Open, nothing is printed and 0 is returned.
int answerWithoutWindow(const StartArguments& arguments, std::ostream& out, std::ostream& err) {
  const Language language = languageOfEnvironment();
  switch (arguments.action) {
    case StartArguments::Action::Help: out << usageText(language); return 0;
    case StartArguments::Action::Version:
      out << "quintorel " << QUINTOREL_VERSION << "\n";
      return 0;
    case StartArguments::Action::Refused:
      // Only a refusal writes to `err`, and it is the only case with a nonzero status.
      err << "quintorel: " << arguments.refusal << "\n" << usageText(language);
      return 2;
    case StartArguments::Action::Open: break;
  }
  return 0;
}

}  // namespace quintorel
