// Reading quintorel-cli's arguments.
#include "cli/command_line.h"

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
         "      --dither         diffuse the colour error instead of mapping to the nearest "
         "colour\n"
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
  bool haveOutput = false;
  bool onlyInputs = false;
  bool haveKeyInterval = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Both "-r 25" and "--rate=25" forms.
    auto value = [&](const std::string& shortName, const std::string& longName,
                     std::string& out) -> bool {
      if (arg == shortName || arg == longName) {
        if (i + 1 >= args.size()) {
          error = cliMessage(CliMessageId::OptionNeedsValue, {arg});
          return false;
        }
        out = args[++i];
        return true;
      }
      if (arg.rfind(longName + "=", 0) == 0) {
        out = arg.substr(longName.size() + 1);
        return true;
      }
      return false;
    };
    std::string text;
    if (onlyInputs || arg == "-" || arg.empty() || arg[0] != '-') {
      line.inputs.push_back(arg);
    } else if (arg == "--") {
      onlyInputs = true;
    } else if (arg == "--help" || arg == "-h") {
      line.action = CommandLine::Action::Help;
      return line;
    } else if (arg == "--version") {
      line.action = CommandLine::Action::Version;
      return line;
    } else if (arg == "--dither") {
      line.dither = true;
    } else if (arg == "--rle") {
      line.rle = true;
    } else if (arg == "--system-colours") {
      line.systemColours = true;
    } else if (arg == "--transparent") {
      line.transparent = true;
    } else if (arg.rfind("--transparent=", 0) == 0) {
      std::uint32_t rgb = 0;
      if (!parseColour(arg.substr(14), rgb)) {
        error = cliMessage(CliMessageId::BadKeyColour, {arg.substr(14)});
        return std::nullopt;
      }
      line.transparent = true;
      line.keyColour = rgb;
    } else if (value("--palette", "--palette", text)) {
      if (text.empty()) {
        error = cliMessage(CliMessageId::OptionNeedsValue, {"--palette"});
        return std::nullopt;
      }
      line.palette = text;
    } else if (value("--key-interval", "--key-interval", text)) {
      if (!parseKeyInterval(text, line.keyInterval)) {
        error = "the key interval must be a whole number from 1 up, not \"" + text + "\"";
        return std::nullopt;
      }
      haveKeyInterval = true;
    } else if (value("-r", "--rate", text)) {
      if (!parseRate(text, line.rate)) {
        error = cliMessage(CliMessageId::BadRate, {text});
        return std::nullopt;
      }
    } else if (value("--order", "--order", text)) {
      if (text != "name" && text != "number") {
        error = cliMessage(CliMessageId::BadOrder, {text});
        return std::nullopt;
      }
      line.order = text == "number" ? CommandLine::Order::Number : CommandLine::Order::Name;
    } else if (value("-o", "--output", text)) {
      if (text.empty()) {
        error = cliMessage(CliMessageId::EmptyOutput);
        return std::nullopt;
      }
      line.output = text;
      haveOutput = true;
    } else {
      if (error.empty()) error = cliMessage(CliMessageId::UnknownOption, {arg});
      return std::nullopt;
    }
  }
  if (haveKeyInterval && !line.rle) {
    error = "--key-interval needs --rle";
    return std::nullopt;
  }
  if (!haveOutput) {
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
