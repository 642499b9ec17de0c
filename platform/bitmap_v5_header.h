// The 108-byte (BITMAPV4HEADER) and 124-byte (BITMAPV5HEADER) info headers as stored on disk:
// the 40-byte header, then colour masks, a colour space and, in the larger one, the rendering
// intent and the place of an ICC profile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/bitmap_info_header.h"

namespace quintorel {

struct BitmapV5Header {
  static constexpr std::size_t kV4Size = 108;
  static constexpr std::size_t kSize = 124;

  BitmapInfoHeader info;  // the first 40 bytes; info.biSize tells the two headers apart
  // Meant only with BI_BITFIELDS, where they replace the masks a 40-byte header is followed by.
  std::uint32_t bV5RedMask = 0;
  std::uint32_t bV5GreenMask = 0;
  std::uint32_t bV5BlueMask = 0;
  std::uint32_t bV5AlphaMask = 0;
  std::uint32_t bV5CSType = 0;  // LCS_sRGB, LCS_CALIBRATED_RGB, PROFILE_EMBEDDED, ...
  // CIEXYZTRIPLE: the red, green and blue end points, X, Y and Z each, in 2.30 fixed point.
  std::array<std::int32_t, 9> bV5Endpoints{};
  // 16.16 fixed point.
  std::uint32_t bV5GammaRed = 0;
  std::uint32_t bV5GammaGreen = 0;
  std::uint32_t bV5GammaBlue = 0;
  // The rest is 0 in the 108-byte header. bV5ProfileData counts from the start of this header;
  // neither it nor bV5ProfileSize is checked against the file: whoever follows them must.
  std::uint32_t bV5Intent = 0;
  std::uint32_t bV5ProfileData = 0;
  std::uint32_t bV5ProfileSize = 0;
  std::uint32_t bV5Reserved = 0;

  // `in` must hold at least kV4Size bytes, and kSize when its biSize says 124.
  static BitmapV5Header readFrom(std::span<const std::uint8_t> in);
};

}  // namespace quintorel
