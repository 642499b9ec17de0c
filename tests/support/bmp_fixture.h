// Small BMP files made in the test, field by field: every variant a test needs, down to the
// malformed ones, from one builder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/bitmap_info_header.h"

namespace quintorel::test {

// bV5CSType values: the byte order on disk spells "BGRs" and "DEBM".
inline constexpr std::uint32_t kSrgb = 0x73524742;
inline constexpr std::uint32_t kProfileEmbedded = 0x4D424544;

// What a BMP file holds; bfSize and bfOffBits follow from the rest unless stated.
struct BmpFields {
  // 12 for the core header; a size that is none of 12, 40, 108 and 124 holds the fields of
  // the larger headers that fit in it.
  std::uint32_t headerSize = 40;
  std::int32_t width = 1;
  std::int32_t height = 1;  // negative for top-down rows
  std::uint16_t bitCount = 24;
  std::uint32_t compression = BI_RGB;
  std::uint32_t sizeImage = 0;
  std::uint32_t coloursUsed = 0;
  std::vector<std::uint32_t> colours{};    // 0x00RRGGBB; RGBTRIPLEs behind a 12-byte header
  std::vector<std::uint32_t> masks{};      // behind the header
  std::vector<std::uint8_t> rows{};        // the pixel bytes as stored
  std::optional<std::uint32_t> offBits{};  // bfOffBits; by default where `rows` start
  // Inside a 108- or 124-byte header.
  std::vector<std::uint32_t> headerMasks{};  // red, green, blue and alpha
  std::uint32_t colourSpace = kSrgb;
  std::uint32_t gamma = 0;        // 16.16 fixed point, for each channel
  std::uint32_t profileData = 0;  // from the start of a 124-byte header
  std::uint32_t profileSize = 0;
};

// The whole file.
std::vector<std::uint8_t> makeBmp(const BmpFields& fields);
// The first `length` bytes of `file`, as a file cut short.
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> file, std::size_t length);

// 0x00RRGGBB for the pixel at (x, y), y counted from the top.
using PixelFunction = std::function<std::uint32_t(int x, int y)>;

// A 24-bit BI_RGB picture (bottom-up rows, 40-byte info header, biSizeImage stated).
std::vector<std::uint8_t> makeBmp24(int width, int height, const PixelFunction& pixel);
// The same written to `path`.
void writeBmp24(const std::filesystem::path& path, int width, int height,
                const PixelFunction& pixel);
// A solid picture of one colour.
void writeSolidBmp(const std::filesystem::path& path, int width, int height, std::uint32_t rgb);

}  // namespace quintorel::test
