// Reading a colour table the user gives: a GIMP palette, a JASC or RIFF palette, an Adobe
// colour table, or the table of an indexed BMP picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/palette.h"

namespace quintorel {

// Why a palette file gave no palette.
enum class PaletteFileProblem {
  None,
  CannotOpen,     // `detail`: the system's reason
  UnknownFormat,  // none of the formats read
  NoColours,
  TooManyColours,  // `detail`: how many it holds
  BadLine,         // a text palette: `detail` the number of the line, from 1
  CutShort,        // a binary palette ends before its colours do
};

struct PaletteFile {
  Palette palette;  // the file's colours in its order; the entries past them black
  PaletteFileProblem problem = PaletteFileProblem::None;
  std::string detail;
};

// The palette in `bytes`, told by its content: "GIMP Palette" and "JASC-PAL" start the text
// palettes, "RIFF" ... "PAL " the binary one, "BM" a BMP picture of 1, 4 or 8 bits; a file of
// exactly 768 or 772 bytes that is none of these is an Adobe colour table.
PaletteFile readPalette(std::span<const std::uint8_t> bytes);

// The same of the file at `path`.
PaletteFile readPaletteFile(const std::filesystem::path& path);

}  // namespace quintorel
