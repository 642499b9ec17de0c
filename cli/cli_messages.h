// quintorel-cli's own messages, in English or in Japanese by the user's locale.
#pragma once

#include <string>
#include <vector>

#include "platform/message_catalogue.h"

namespace quintorel::cli {

enum class CliMessageId {
  OptionNeedsValue,  // %1: the option
  BadRate,           // %1: the value given
  EmptyOutput,
  NoOutput,
  UnknownOption,     // %1: the option
  OutputIsFolder,    // %1: the output given
  BadOrder,          // %1: the value given
  OutOfNumberOrder,  // %1: the folder, %2 and %3: the two names
  BadKeyInterval,    // %1: the value given
  KeyIntervalNeedsRle,
  StoppedBefore,                // %1: the signal's name, %2: the output
  StoppedAfter,                 // %1: the signal's name, %2: the output
  BadKeyColour,                 // %1: the value given
  PaletteCannotOpen,            // %1: the palette file, %2: the system's reason
  PaletteUnknownFormat,         // %1: the palette file
  PaletteNoColours,             // %1: the palette file
  PaletteTooManyColours,        // %1: the palette file, %2: how many it holds
  PaletteBadLine,               // %1: the palette file, %2: the line's number
  PaletteCutShort,              // %1: the palette file
  KeyColourNotInPalette,        // %1: the key colour, %2: the palette file
  PaletteWithoutStaticColours,  // %1: the palette file
};

// The message in `language`, %1, %2 ... filled from `args`.
std::string cliMessage(CliMessageId id, const std::vector<std::string>& args, Language language);

// The same in the language of the environment (languageOfEnvironment()).
std::string cliMessage(CliMessageId id, const std::vector<std::string>& args = {});

}  // namespace quintorel::cli
