// Reading quintorel-cli's arguments.
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <filesystem>

#include "cli/cli_messages.h"

namespace quintorel::cli {

namespace {

bool parseRate(const std::string& text, std::int32_t& rate) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty() || value < 1 || value > 120) return false;
  rate = value;
  return true;
}

bool parseKeyInterval(const std::string& text, std::int32_t& interval) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty() || value < 1) return false;
  interval = value;
  return true;
}

// Six hexadecimal digits, red, green and blue.
bool parseColour(const std::string& text, std::uint32_t& rgb) {
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, 16);
  if (ec != std::errc() || ptr != end || text.size() != 6) return false;
  rgb = value;
  return true;
}

constexpr const char* kValued[] = {"-r",      "--rate",   "-o", "--output", "--key-interval",
                                   "--order", "--palette"};

bool takesValue(const std::string& arg) {
  return std::find(std::begin(kValued), std::end(kValued), arg) != std::end(kValued);
}

std::string longName(const std::string& option) {
  if (option == "-r") return "--rate";
  if (option == "-o") return "--output";
  return option;
}

// Each option with its value as one argument, "--rate=25", before "--" only: the argument after
// an option is its value whatever it holds, as it always was, where CLI11 would take a value
// that begins with "-" for an option. An empty value stays an argument of its own, for CLI11
// would take the argument after "--output=" for its value.
std::vector<std::string> joinValues(const std::vector<std::string>& args) {
  std::vector<std::string> joined;
  bool onlyInputs = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const std::size_t equals = arg.find('=');
    std::optional<std::pair<std::string, std::string>> option;
    if (!onlyInputs && takesValue(arg) && i + 1 < args.size()) {
      option.emplace(longName(arg), args[++i]);
    } else if (!onlyInputs && arg.rfind("--", 0) == 0 && equals != std::string::npos &&
               takesValue(arg.substr(0, equals))) {
      option.emplace(arg.substr(0, equals), arg.substr(equals + 1));
    }
    if (!option) {
      joined.push_back(arg);
    } else if (option->second.empty()) {
      joined.insert(joined.end(), {option->first, ""});
    } else {
      joined.push_back(option->first + "=" + option->second);
    }
    if (arg == "--") onlyInputs = true;
  }
  return joined;
}

// An argument CLI11 would read as an option of ours but none is: a flag with a value
// ("--dither=1") or a short option run together with its value ("-r5"), before "--".
std::optional<std::string> notAnOption(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") break;
    const bool joinedShort = arg.size() > 2 && arg[0] == '-' && arg[1] != '-';
    const std::size_t equals = arg.find('=');
    const bool flagWithValue = arg.rfind("--", 0) == 0 && equals != std::string::npos &&
                               arg.substr(0, equals) != "--transparent" &&
                               !takesValue(arg.substr(0, equals));
    if (joinedShort || flagWithValue) return arg;
  }
  return std::nullopt;
}

// --help or --version when it comes before any option not known, as the arguments are read in
// their order: what comes after it is not looked at.
std::optional<CommandLine::Action> askedForText(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") break;
    if (arg == "-h" || arg == "--help") return CommandLine::Action::Help;
    if (arg == "--version") return CommandLine::Action::Version;
    if (takesValue(arg)) {
      ++i;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "--dither" && arg != "--rle" &&
               arg != "--system-colours" && arg != "--transparent" &&
               arg.rfind("--transparent=", 0) != 0) {
      break;
    }
  }
  return std::nullopt;
}

// The option as the user wrote it that CLI11 found without its value: the last such option
// among the arguments, else the name CLI11 gives at the start of its message.
std::string optionWithoutValue(const std::vector<std::string>& args, const std::string& what) {
  for (std::size_t i = args.size(); i-- > 0;) {
    if (takesValue(args[i]) && (i + 1 == args.size() || args[i + 1].rfind("-", 0) == 0)) {
      return args[i];
    }
  }
  return what.substr(0, what.find(':'));
}

}  // namespace

std::string usageText() {
  return "usage: quintorel-cli [-r RATE] [--dither] [--rle [--key-interval N]] "
         "[--order name|number] [--palette FILE] [--transparent[=RRGGBB]] [--system-colours] "
         "-o OUTPUT INPUT...\n"
         "Writes the BMP pictures INPUT... (a directory adds all its listed files, sorted by "
         "name)\n"
         "as one AVI clip of 8-bit key frames.\n"
         "  -r, --rate RATE      frames per second, 1 to 120 (default 10)\n"
         "  -o, --output OUTPUT  the AVI file to write (\".avi\" is added to a name without "
         "extension)\n"
         "      --dither         mix the nearest colours with a still pattern of blue noise\n"
         "      --rle            compress the frames with 8-bit run-length coding (BI_RLE8)\n"
         "      --key-interval N  with --rle, a whole picture every N frames and only the "
         "changes between (default 1)\n"
         "      --order ORDER    a directory's files by \"name\" (default) or by \"number\" "
         "(pan2 before pan10)\n"
         "      --palette FILE   the clip's colours are FILE's, in its order (GIMP, JASC or RIFF "
         "palette, Adobe colour table, 8-bit BMP)\n"
         "      --transparent[=RRGGBB]  an entry of its own for the key colour (default frame 0's "
         "top-left pixel) and only for it\n"
         "      --system-colours  entries 0-9 and 246-255 hold Windows' 20 static colours\n"
         "  -h, --help           show this text\n"
         "      --version        show the version\n"
         "      --               every later argument is an INPUT, even one beginning with \"-\"\n";
}

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
  CommandLine line;
  CLI::App app;
  // --help and --version print texts of our own, and every refusal is a message of our own.
  app.set_help_flag();
  app.allow_extras();
  // An option given twice takes its last value, as it always has.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // Read before CLI11 is (askedForText()); known here so that they are not taken for extras.
  bool help = false, version = false;
  std::string rate, keyInterval, order, transparent;
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);
  // Flags take no value: "--dither=1" is no option of ours.
  app.add_flag("--dither", line.dither)->disable_flag_override();
  app.add_flag("--rle", line.rle)->disable_flag_override();
  app.add_flag("--system-colours", line.systemColours)->disable_flag_override();
  // A flag, so that the colour is only ever taken from "--transparent=RRGGBB", never from the
  // argument after it.
  CLI::Option* transparentOption = app.add_flag("--transparent{}", transparent);
  app.add_option("-r,--rate", rate);
  CLI::Option* keyIntervalOption = app.add_option("--key-interval", keyInterval);
  app.add_option("--order", order);
  CLI::Option* paletteOption = app.add_option("--palette", line.palette);
  CLI::Option* outputOption = app.add_option("-o,--output", line.output);
  app.add_option("INPUT", line.inputs);

  const std::vector<std::string> split = joinValues(args);
  if (const std::optional<CommandLine::Action> text = askedForText(split)) {
    line.action = *text;
    return line;
  }
  if (const std::optional<std::string> unknown = notAnOption(split)) {
    error = cliMessage(CliMessageId::UnknownOption, {*unknown});
    return std::nullopt;
  }
  // CLI11 reads the arguments from the last.
  std::vector<std::string> reversed(split.rbegin(), split.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ArgumentMismatch& e) {
    error = cliMessage(CliMessageId::OptionNeedsValue, {optionWithoutValue(split, e.what())});
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    const std::string what = e.what();
    error = cliMessage(CliMessageId::UnknownOption, {what.substr(0, what.find(':'))});
    return std::nullopt;
  }
  // CLI11 leaves the "--" that ends the options among the arguments it did not take.
  for (const std::string& extra : app.remaining()) {
    if (extra == "--") continue;
    error = cliMessage(CliMessageId::UnknownOption, {extra});
    return std::nullopt;
  }
  if (app.count("--rate") > 0) {
    if (!parseRate(rate, line.rate)) {
      error = cliMessage(CliMessageId::BadRate, {rate});
      return std::nullopt;
    }
  }
  if (keyIntervalOption->count() > 0 && !parseKeyInterval(keyInterval, line.keyInterval)) {
    error = cliMessage(CliMessageId::BadKeyInterval, {keyInterval});
    return std::nullopt;
  }
  if (app.count("--order") > 0) {
    if (order != "name" && order != "number") {
      error = cliMessage(CliMessageId::BadOrder, {order});
      return std::nullopt;
    }
    line.order = order == "number" ? CommandLine::Order::Number : CommandLine::Order::Name;
  }
  if (paletteOption->count() > 0 && line.palette.empty()) {
    error = cliMessage(CliMessageId::OptionNeedsValue, {"--palette"});
    return std::nullopt;
  }
  if (transparentOption->count() > 0) {
    line.transparent = true;
    if (!transparent.empty()) {
      std::uint32_t rgb = 0;
      if (!parseColour(transparent, rgb)) {
        error = cliMessage(CliMessageId::BadKeyColour, {transparent});
        return std::nullopt;
      }
      line.keyColour = rgb;
    }
  }
  if (outputOption->count() > 0 && line.output.empty()) {
    error = cliMessage(CliMessageId::EmptyOutput);
    return std::nullopt;
  }
  if (keyIntervalOption->count() > 0 && !line.rle) {
    error = cliMessage(CliMessageId::KeyIntervalNeedsRle);
    return std::nullopt;
  }
  if (outputOption->count() == 0) {
    error = cliMessage(CliMessageId::NoOutput);
    return std::nullopt;
  }
  // "out/" would otherwise become the hidden clip "out/.avi", and a folder cannot be replaced.
  std::error_code ignored;
  if (line.output.back() == '/' || std::filesystem::is_directory(line.output, ignored)) {
    error = cliMessage(CliMessageId::OutputIsFolder, {line.output});
    return std::nullopt;
  }
  if (!std::filesystem::path(line.output).has_extension()) line.output += ".avi";
  return line;
}

}  // namespace quintorel::cli
