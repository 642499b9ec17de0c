// The BI_RLE8 row coder's paths for processors with AVX-512's byte permute and compress
// (VBMI and VBMI2): the path back along the dynamic program's steps 16 pieces at a time, and
// the row's coding 64 pixels at a time, with no branch for each piece or run. They give what the
// plain code gives, byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quintorel::rle8 {

// Whether this processor has what the paths below use, and this build has them.
bool hasAvx512Paths();

// The path back from the closed state at the row's end and the switches along it, as
// Rle8KeyRow::followPath() finds them: `pieces` steps (see Rle8KeyRow::steps_) and the
// pieces' starts, and the row's width after them. `takens` has room for a byte a piece,
// `switches` for two ints a piece and 16 more. Returns the number of switches.
std::size_t switchesCompressed(const std::uint32_t* steps, const std::int32_t* starts,
                               std::size_t pieces, std::uint8_t* takens, int* switches);

// The coding of a row of `width` indices (`row`, with `runStarts`: bit x, pixel x begins a
// run; a word of room past the row's) from the `count` switches between runs and absolute
// stretches (see Rle8KeyRow::write), none longer than 255 pixels: runs with the byte compress,
// absolute stretches by copies of 64 bytes. Returns where it ends, or null, having written
// some, at an absolute stretch longer than 255 pixels.
std::uint8_t* writeRow(const std::uint8_t* row, const std::uint64_t* runStarts, const int* switches,
                       std::size_t count, int width, std::uint8_t* out);

}  // namespace quintorel::rle8
