// Our own strict reading of BI_RLE8 frames, and the smallest coding of a row found the slow
// way, for checking the coder against both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quintorel::test {

// Applies the coded frame to `picture` (bottom-up rows of `stride` bytes): a key frame covers
// every pixel, a delta frame the ones it changes. Returns why the coding is not one every
// reader takes (a run or stretch past the row, a delta past the picture or onto the end of a
// row, bytes left or missing after the end of picture), or nothing when it is.
std::optional<std::string> decodeRle8(std::span<const std::uint8_t> coded, int width, int height,
                                      std::size_t stride, std::vector<std::uint8_t>& picture);

// The fewest bytes that code `row` as runs and absolute stretches, end of line not counted:
// every split of the row tried.
std::size_t smallestRowCoding(std::span<const std::uint8_t> row);

}  // namespace quintorel::test
