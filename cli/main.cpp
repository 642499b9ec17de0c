// quintorel-cli: the batch front end on the same core as the window.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_messages.h"
#include "cli/command_line.h"
#include "cli/error_output.h"
#include "cli/input_order.h"
#include "cli/signal_stop.h"
#include "cli/terminal_progress.h"
#include "composition/entry_list.h"
#include "composition/operations.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/palette_file.h"
#include "video/create_video.h"
#include "video/key_colour.h"
#include "video/static_colours.h"

namespace {

// The command line has no frame-count panel; the operations still write one.
class NoStatus final : public quintorel::StatusText {
 public:
  void setText(const std::string&) override {}
};

// The palette of --palette, or the message that refuses it, naming the file.
std::optional<quintorel::Palette> givenPalette(const quintorel::cli::CommandLine& line,
                                               std::string& refusal) {
  using quintorel::cli::cliMessage;
  using quintorel::cli::CliMessageId;
  if (line.palette.empty()) return std::nullopt;
  const quintorel::PaletteFile file = quintorel::readPaletteFile(line.palette);
  const std::string& name = line.palette;
  switch (file.problem) {
    case quintorel::PaletteFileProblem::None: break;
    case quintorel::PaletteFileProblem::CannotOpen:
      refusal = cliMessage(CliMessageId::PaletteCannotOpen, {name, file.detail});
      break;
    case quintorel::PaletteFileProblem::UnknownFormat:
      refusal = cliMessage(CliMessageId::PaletteUnknownFormat, {name});
      break;
    case quintorel::PaletteFileProblem::NoColours:
      refusal = cliMessage(CliMessageId::PaletteNoColours, {name});
      break;
    case quintorel::PaletteFileProblem::TooManyColours:
      refusal = cliMessage(CliMessageId::PaletteTooManyColours, {name, file.detail});
      break;
    case quintorel::PaletteFileProblem::BadLine:
      refusal = cliMessage(CliMessageId::PaletteBadLine, {name, file.detail});
      break;
    case quintorel::PaletteFileProblem::CutShort:
      refusal = cliMessage(CliMessageId::PaletteCutShort, {name});
      break;
  }
  if (!refusal.empty()) return std::nullopt;
  if (line.keyColour) {
    quintorel::Palette table = file.palette;
    if (!quintorel::KeyColour::in(table, *line.keyColour, line.systemColours)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(*line.keyColour));
      refusal = cliMessage(CliMessageId::KeyColourNotInPalette, {hex, name});
    }
  }
  if (line.systemColours && !quintorel::holdsStaticColours(file.palette)) {
    refusal = cliMessage(CliMessageId::PaletteWithoutStaticColours, {name});
  }
  return file.palette;
}

void run(const quintorel::cli::CommandLine& line, const std::optional<quintorel::Palette>& palette,
         quintorel::cli::SignalStop& stop) {
  // Each picture is wanted once in the run, so none is held: the files are read again as the
  // clip is made, and a file changed in the meantime is refused.
  quintorel::EntryList list;
  NoStatus status;
  quintorel::cli::addInputs(line, list, status, quintorel::Loading::OnUse, std::cerr, &stop);
  if (stop.cancelled()) throw quintorel::Cancelled();
  quintorel::CreationSettings settings;
  settings.rate = line.rate;
  settings.dither = line.dither;
  settings.rle = line.rle;
  settings.keyInterval = line.keyInterval;
  settings.palette = palette;
  settings.transparent = line.transparent;
  settings.keyColour = line.keyColour;
  settings.systemColours = line.systemColours;
  settings.progress = &stop;
  quintorel::createVideo(list, line.output, settings);
}

// A stop by signal is said on standard error; the status tells a script which signal it was.
int stoppedBy(int signal, const std::filesystem::path& output, bool written) {
  using quintorel::cli::CliMessageId;
  std::cerr << quintorel::cli::cliMessage(
                   written ? CliMessageId::StoppedAfter : CliMessageId::StoppedBefore,
                   {quintorel::cli::signalName(signal), output.string()})
            << "\n";
  return 128 + signal;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto line = quintorel::cli::parseCommandLine(args, error);
  if (!line) {
    std::cerr << "quintorel-cli: " << error << "\n" << quintorel::cli::usageText();
    return 2;
  }
  if (line->action == quintorel::cli::CommandLine::Action::Help) {
    std::cout << quintorel::cli::usageText();
    return 0;
  }
  if (line->action == quintorel::cli::CommandLine::Action::Version) {
    std::cout << "quintorel-cli " << QUINTOREL_VERSION << "\n";
    return 0;
  }
  // A palette that cannot serve is refused before any picture is looked at.
  std::string refusal;
  const std::optional<quintorel::Palette> palette = givenPalette(*line, refusal);
  if (!refusal.empty()) {
    std::cerr << "quintorel-cli: " << refusal << "\n";
    return 1;
  }
  quintorel::cli::TerminalProgress terminal;
  quintorel::cli::SignalStop stop(isatty(STDERR_FILENO) ? &terminal : nullptr);
  try {
    run(*line, palette, stop);
  } catch (const quintorel::Cancelled&) {
    return stoppedBy(stop.caught(), line->output, false);
  } catch (const quintorel::Error& e) {
    quintorel::cli::printError(e, quintorel::languageOfEnvironment(), std::cerr);
    return 1;
  } catch (const std::bad_alloc&) {
    std::cerr << quintorel::messages::kOutOfMemory << ".\n";
    return 1;
  }
  // Past the rename nothing stops the clip; the signal is still answered.
  if (stop.caught() != 0) return stoppedBy(stop.caught(), line->output, true);
  return 0;
}
