// The palette formats people keep master palettes in.
#include "platform/palette_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/bitmap_info_header.h"
#include "platform/bmp_decoder.h"
#include "platform/little_endian.h"

namespace quintorel {

namespace {

// Larger than any palette of 256 colours in any of the formats, names and comments and all.
constexpr std::uintmax_t kMaxPaletteFileSize = std::uintmax_t{1} << 20;
// 256 colours of three bytes each.
constexpr std::size_t kActSize = 768;
// The plain form plus two 2-byte fields.
constexpr std::size_t kActWithCountSize = 772;

// The palette is left at its default, with count 0; `detail` carries a line number, a colour count
// or a system error text.
PaletteFile problem(PaletteFileProblem what, std::string detail = {}) {
  PaletteFile file;
  file.problem = what;
  file.detail = std::move(detail);
  return file;
}

bool startsWith(std::span<const std::uint8_t> bytes, std::string_view text) {
  return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin());
}

// Collects colours, refusing the 257th.
struct Colours {
  std::vector<Rgb> list;

  // An empty list gives NoColours, and more than 256 gives TooManyColours with the count. The
  // readers push without a limit, so this check is what keeps the copy inside the 256 entries.
  PaletteFile result() const {
    if (list.empty()) return problem(PaletteFileProblem::NoColours);
    if (list.size() > 256) {
      return problem(PaletteFileProblem::TooManyColours, std::to_string(list.size()));
    }
    PaletteFile file;
    file.palette.count = static_cast<std::uint32_t>(list.size());
    std::copy(list.begin(), list.end(), file.palette.entries.begin());
    return file;
  }
};

// Splits on '\n' and drops one '\r' before it, so CRLF files read like LF ones. A final newline
// adds no empty line, but blank lines in the middle stay. The views point into `bytes`, which must
// outlive them.
std::vector<std::string_view> linesOf(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Three numbers from 0 to 255 at the start of `line`, apart by blanks; what follows them is
// the colour's name, kept by neither format's readers.
bool readRgb(std::string_view line, Rgb& rgb) {
  // from_chars takes no leading blank or '+', hence the skipping before each number. "255 0 12
  // Red" gives {255, 0, 12}; "256 0 0" and "-1 0 0" are refused by the range test, and "1 2" by
  // the third from_chars.
  int values[3] = {};
  const char* p = line.data();
  const char* end = line.data() + line.size();
  for (int& value : values) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    const auto [next, ec] = std::from_chars(p, end, value);
    if (ec != std::errc() || value < 0 || value > 255) return false;
    p = next;
  }
  // After the third number only a blank or the line's end may follow, so "1 2 3x" is refused.
  if (p < end && *p != ' ' && *p != '\t') return false;
  rgb = {static_cast<std::uint8_t>(values[0]), static_cast<std::uint8_t>(values[1]),
         static_cast<std::uint8_t>(values[2])};
  return true;
}

// True for an empty line too, which lets callers test front() only after this.
bool blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

PaletteFile readGimp(std::span<const std::uint8_t> bytes) {
  const std::vector<std::string_view> lines = linesOf(bytes);
  Colours colours;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (blank(line) || line.front() == '#' || line.starts_with("Name:") ||
        line.starts_with("Columns:")) {
      continue;
    }
    Rgb rgb;
    if (!readRgb(line, rgb)) return problem(PaletteFileProblem::BadLine, std::to_string(i + 1));
    colours.list.push_back(rgb);
  }
  return colours.result();
}

// "JASC-PAL", "0100", the number of colours, then one colour a line.
PaletteFile readJasc(std::span<const std::uint8_t> bytes) {
  const std::vector<std::string_view> lines = linesOf(bytes);
  if (lines.size() < 3 || lines[1] != "0100") return problem(PaletteFileProblem::BadLine, "2");
  std::size_t count = 0;
  const std::string_view stated = lines[2];
  // The count must fill the whole line, so " 16" or "16 " is refused.
  const auto [end, ec] = std::from_chars(stated.data(), stated.data() + stated.size(), count);
  if (ec != std::errc() || end != stated.data() + stated.size()) {
    return problem(PaletteFileProblem::BadLine, "3");
  }
  // A count over 256 is refused before any line is read; a count of 0 reads nothing, and result()
  // then reports NoColours.
  if (count > 256) return problem(PaletteFileProblem::TooManyColours, std::to_string(count));
  Colours colours;
  for (std::size_t i = 0; i < count; ++i) {
    Rgb rgb;
    // A missing colour line is reported by the number it would have, 4 + i.
    if (3 + i >= lines.size() || !readRgb(lines[3 + i], rgb)) {
      return problem(PaletteFileProblem::BadLine, std::to_string(4 + i));
    }
    colours.list.push_back(rgb);
  }
  // Anything after the stated colours other than blank lines is an error.
  for (std::size_t i = 3 + count; i < lines.size(); ++i) {
    if (!blank(lines[i])) return problem(PaletteFileProblem::BadLine, std::to_string(i + 1));
  }
  return colours.result();
}

// RIFF "PAL ": a "data" chunk holding a LOGPALETTE, version 0x300, the number of entries, and
// red, green, blue and flags for each.
PaletteFile readRiff(std::span<const std::uint8_t> bytes) {
  // Starts after "RIFF", its size and "PAL "; each chunk is a 4-byte id and a 4-byte size,
  // followed by its data.
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::uint32_t size = le::get32(&bytes[at + 4]);
    if (startsWith(bytes.subspan(at), "data")) {
      // Under 4 bytes leaves no room for the version and count. The subtraction cannot wrap,
      // because the loop keeps at + 8 within the file.
      if (size < 4 || bytes.size() - at - 8 < size) return problem(PaletteFileProblem::CutShort);
      // The data starts at at + 8: the version is at +8 and the count at +10, with entries from
      // +12.
      const std::uint16_t count = le::get16(&bytes[at + 10]);
      if (count > 256) return problem(PaletteFileProblem::TooManyColours, std::to_string(count));
      // Four bytes per entry after the version and count: 16 entries need a size of at least 68.
      if (size < 4 + std::size_t{count} * 4) return problem(PaletteFileProblem::CutShort);
      Colours colours;
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = &bytes[at + 12 + 4 * i];
        // The fourth byte of each entry, its flags, is not kept.
        colours.list.push_back({e[0], e[1], e[2]});
      }
      return colours.result();
    }
    // Chunks of odd size are followed by a pad byte: a size of 5 advances 14 bytes.
    at += 8 + std::size_t{size} + (size & 1);
  }
  // Reached when no "data" chunk lies wholly inside the file.
  return problem(PaletteFileProblem::CutShort);
}

// 256 triplets of red, green and blue; the longer form adds the number of colours in use and
// the index of a transparent one, both big-endian, the latter of no concern here.
PaletteFile readAct(std::span<const std::uint8_t> bytes) {
  // Only called for files of exactly 768 or 772 bytes, so every index below is inside `bytes`.
  std::size_t count = 256;
  if (bytes.size() == kActWithCountSize) {
    // Big-endian at bytes 768-769: 0x00 0x10 gives 16, so only the first 48 bytes are used.
    const std::size_t stated = std::size_t{bytes[768]} << 8 | bytes[769];
    // Writers that keep all 256 state 0 or 256, or leave the field 0xFFFF.
    if (stated >= 1 && stated <= 256) count = stated;
  }
  Colours colours;
  for (std::size_t i = 0; i < count; ++i) {
    colours.list.push_back({bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]});
  }
  return colours.result();
}

// The table of a BMP picture of 1, 4 or 8 bits: as many colours as it states it uses.
PaletteFile readBmp(std::span<const std::uint8_t> bytes) {
  // Only the colour table is wanted. A false return from decodeBmpIndices is reported as
  // UnknownFormat, and any exception it throws as CutShort.
  DeviceBitmap ignored;
  BmpColourTable table{};
  try {
    const RowSelection noRows{std::numeric_limits<std::int64_t>::max(), 1};
    if (!decodeBmpIndices(bytes, "", ignored, table, noRows)) {
      return problem(PaletteFileProblem::UnknownFormat);
    }
  } catch (...) {
    return problem(PaletteFileProblem::CutShort);
  }
  std::size_t count = 256;
  // The header size follows the file header; readPalette has made sure those four bytes exist.
  const std::uint32_t headerSize = le::get32(&bytes[kBmpFileHeaderSize]);
  // A core header has no colours-used field, so the whole table of 1 << bit count entries is
  // taken; its bit count is 10 bytes into the header.
  if (headerSize == kBmpCoreHeaderSize) {
    count = std::size_t{1} << le::get16(&bytes[kBmpFileHeaderSize + 10]);
  } else {
    const BitmapInfoHeader header = BitmapInfoHeader::readFrom(bytes.subspan(kBmpFileHeaderSize));
    const std::size_t most = std::size_t{1} << header.biBitCount;
    // A colours-used of 0, or one larger than the bits allow, means the full table: 4 bits with 10
    // used gives 10 colours, and with 0 used gives 16.
    count = header.biClrUsed == 0 || header.biClrUsed > most ? most : header.biClrUsed;
  }
  Colours colours;
  for (std::size_t i = 0; i < count; ++i) {
    // Table entries hold red in bits 16-23, green in 8-15 and blue in 0-7.
    colours.list.push_back({static_cast<std::uint8_t>(table[i] >> 16),
                            static_cast<std::uint8_t>(table[i] >> 8),
                            static_cast<std::uint8_t>(table[i])});
  }
  return colours.result();
}

}  // namespace

// The formats with a signature are tested first. RIFF also needs "PAL " as its form type, and BM
// needs room for the header size. ACT has no signature and is known only by its exact size, so a
// 768-byte file that starts with "BM" goes to the BMP reader.
PaletteFile readPalette(std::span<const std::uint8_t> bytes) {
  if (startsWith(bytes, "GIMP Palette")) return readGimp(bytes);
  if (startsWith(bytes, "JASC-PAL")) return readJasc(bytes);
  if (startsWith(bytes, "RIFF") && bytes.size() >= 12 && startsWith(bytes.subspan(8), "PAL ")) {
    return readRiff(bytes);
  }
  if (startsWith(bytes, "BM") && bytes.size() >= kBmpFileHeaderSize + 4) return readBmp(bytes);
  if (bytes.size() == kActSize || bytes.size() == kActWithCountSize) return readAct(bytes);
  return problem(PaletteFileProblem::UnknownFormat);
}

// A directory is reported as CannotOpen with the EISDIR text. The error from is_directory is not
// consulted, so a path that cannot be examined goes on to the open attempt.
PaletteFile readPaletteFile(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    return problem(PaletteFileProblem::CannotOpen, std::strerror(EISDIR));
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return problem(PaletteFileProblem::CannotOpen, std::strerror(errno));
  std::vector<std::uint8_t> bytes;
  char block[4096];
  // The last, partial block fails read() but still has a gcount, so it is appended; the loop stops
  // once nothing more was read.
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    bytes.insert(bytes.end(), block, block + in.gcount());
    // Files over 1 MiB are refused as UnknownFormat, after reading at most one block past the
    // limit.
    if (bytes.size() > kMaxPaletteFileSize) return problem(PaletteFileProblem::UnknownFormat);
  }
  // bad() marks a read error; the ordinary end of the file sets only eof and fail.
  if (in.bad()) return problem(PaletteFileProblem::CannotOpen, std::strerror(EIO));
  return readPalette(bytes);
}

}  // namespace quintorel
