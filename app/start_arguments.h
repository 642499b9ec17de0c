// What the window program was asked for on its command line: its help, its version, or the
// window with files and folders to add, as a file manager's "Open with" passes them.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace quintorel {

struct StartArguments {
  enum class Action { Open, Help, Version, Refused };
  Action action = Action::Open;
  std::vector<std::filesystem::path> paths;  // for Open, absolute, in the order given
  std::string refusal;                       // for Refused: why
};

// Reads argv[1] .. argv[argc - 1]. Any option but --help (-h), --version and "--" (after which
// every argument is a path) is refused; Qt's own options are refused too, so that a path is
// never taken for one.
StartArguments readStartArguments(int argc, const char* const* argv);

// For Help, Version and Refused: prints what is asked (the refusal on `err`, followed by the
// usage) and returns the exit status: 0, or 2 for a refusal.
int answerWithoutWindow(const StartArguments& arguments, std::ostream& out, std::ostream& err);

}  // namespace quintorel
