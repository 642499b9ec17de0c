// What quintorel-cli was asked to do, read from its arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quintorel::cli {

struct CommandLine {
  enum class Action { Create, Help, Version };
  Action action = Action::Create;
  std::int32_t rate = 10;  // the rate field's start value
  bool dither = false;
  bool rle = false;              // BI_RLE8 frames
  std::int32_t keyInterval = 1;  // with rle: a key frame every this many frames
  // How a directory's files are ordered: by name (as the window's file list shows them) or by
  // number (numberOrderLess).
  enum class Order { Name, Number };
  Order order = Order::Name;
  std::string palette;  // a palette file whose colours, in order, are the clip's table
  // A key colour with an entry of its own: the one given, or frame 0's top-left pixel's.
  bool transparent = false;
  std::optional<std::uint32_t> keyColour;  // 0xRRGGBB
  bool systemColours = false;              // Windows' 20 static colours at 0-9 and 246-255
  std::string output;                      // with ".avi" added when it had no extension
  std::vector<std::string> inputs;         // files and directories, in the order given
};

// Reads `args` (without the program name). On a usage error returns nothing and puts the
// reason in `error`.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                            std::string& error);

// The short usage text printed with --help and after a usage error.
std::string usageText();

}  // namespace quintorel::cli
