// An Exif block of one image file directory holding the Orientation tag alone.
#include "tests/support/exif_fixture.h"

#include <initializer_list>

namespace quintorel::test {

std::vector<std::uint8_t> withExifOrientation(const std::vector<std::uint8_t>& jpeg,
                                              int orientation, bool bigEndian) {
  std::vector<std::uint8_t> tiff;
  const auto put16 = [&](unsigned v) {
    const std::uint8_t high = static_cast<std::uint8_t>(v >> 8), low = static_cast<std::uint8_t>(v);
    tiff.insert(tiff.end(), bigEndian ? std::initializer_list<std::uint8_t>{high, low}
                                      : std::initializer_list<std::uint8_t>{low, high});
  };
  const auto put32 = [&](unsigned v) {
    if (bigEndian) {
      put16(v >> 16), put16(v & 0xFFFF);
    } else {
      put16(v & 0xFFFF), put16(v >> 16);
    }
  };
  tiff.push_back(bigEndian ? 'M' : 'I');
  tiff.push_back(bigEndian ? 'M' : 'I');
  put16(42);
  put32(8);       // the first directory follows the header
  put16(1);       // one entry
  put16(0x0112);  // Orientation
  put16(3);       // SHORT
  put32(1);       // one value, in the entry's first two bytes
  put16(static_cast<unsigned>(orientation));
  put16(0);
  put32(0);  // no next directory

  const std::size_t length = 2 + 6 + tiff.size();
  std::vector<std::uint8_t> out = {0xFF,
                                   0xD8,
                                   0xFF,
                                   0xE1,
                                   static_cast<std::uint8_t>(length >> 8),
                                   static_cast<std::uint8_t>(length),
                                   'E',
                                   'x',
                                   'i',
                                   'f',
                                   0,
                                   0};
  // Room for all of it first: growing the 12 bytes inside insert() makes GCC 12 warn of a copy
  // past their end that cannot happen.
  out.reserve(out.size() + tiff.size() + jpeg.size());
  out.insert(out.end(), tiff.begin(), tiff.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

}  // namespace quintorel::test
