// Reading the 108- and 124-byte bitmap headers.
#include "platform/bitmap_v5_header.h"

#include <cassert>

#include "platform/little_endian.h"

namespace quintorel {

// Reads each field at its fixed little-endian offset. The first 40 bytes go through
// BitmapInfoHeader::readFrom, whose biSize decides whether the last 16 bytes are read.
BitmapV5Header BitmapV5Header::readFrom(std::span<const std::uint8_t> in) {
  assert(in.size() >= kV4Size);
  const std::uint8_t* p = in.data();
  BitmapV5Header h;
  h.info = BitmapInfoHeader::readFrom(in);
  h.bV5RedMask = le::get32(p + 40);
  h.bV5GreenMask = le::get32(p + 44);
  h.bV5BlueMask = le::get32(p + 48);
  h.bV5AlphaMask = le::get32(p + 52);
  h.bV5CSType = le::get32(p + 56);
  // Nine signed 32-bit values, four bytes apart: endpoint i sits at 60 + 4 * i, so i = 8 reads
  // bytes 92 to 95, just before the gammas.
  for (std::size_t i = 0; i < h.bV5Endpoints.size(); ++i) {
    h.bV5Endpoints[i] = le::getSigned32(p + 60 + 4 * i);
  }
  h.bV5GammaRed = le::get32(p + 96);
  h.bV5GammaGreen = le::get32(p + 100);
  h.bV5GammaBlue = le::get32(p + 104);
  // With any biSize but 124, such as 108, the last four fields keep their zero defaults.
  if (h.info.biSize == kSize) {
    assert(in.size() >= kSize);
    h.bV5Intent = le::get32(p + 108);
    h.bV5ProfileData = le::get32(p + 112);
    h.bV5ProfileSize = le::get32(p + 116);
    h.bV5Reserved = le::get32(p + 120);
  }
  return h;
}

}  // namespace quintorel
