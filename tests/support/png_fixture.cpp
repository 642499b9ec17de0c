// PNG chunks with their checksums, and rows packed and deflated with zlib.
#include "tests/support/png_fixture.h"

#include <zlib.h>

#include <string>

namespace quintorel::test {

namespace {

// Writes the value high byte first, as PNG stores every 32-bit number.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Lays out one chunk: the length of the data alone, the four-letter type, the data, then a CRC.
// `start` marks the type so that the CRC covers the type and the data but not the length.
void chunk(std::vector<std::uint8_t>& out, const char* type,
           const std::vector<std::uint8_t>& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, static_cast<std::uint32_t>(
                 crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

std::vector<std::uint8_t> makeIndexedPng(const IndexedPng& picture) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  put32(header, static_cast<std::uint32_t>(picture.width));
  put32(header, static_cast<std::uint32_t>(picture.height));
  // Sets bit depth, colour type 3 (indexed), and compression, filter and interlace methods all 0.
  header.insert(header.end(), {static_cast<std::uint8_t>(picture.bitDepth), 3, 0, 0, 0});
  chunk(out, "IHDR", header);
  std::vector<std::uint8_t> colours;
  for (const auto& entry : picture.palette)
    colours.insert(colours.end(), entry.begin(), entry.end());
  chunk(out, "PLTE", colours);
  // Without tRNS, every palette entry is opaque. With it, entries past the last alpha given stay
  // opaque.
  if (!picture.alphas.empty()) chunk(out, "tRNS", picture.alphas);

  // Each row: filter type 0, then the indices packed from the high bits down.
  const int perByte = 8 / picture.bitDepth;
  std::vector<std::uint8_t> rows;
  for (int y = 0; y < picture.height; ++y) {
    rows.push_back(0);
    // Steps one output byte at a time. Where the width is not a multiple of perByte, the last byte
    // of a row is padded with index 0. For example, width 5 at depth 1 gives one byte, with
    // indices in bits 7 to 3.
    for (int x = 0; x < picture.width; x += perByte) {
      std::uint8_t byte = 0;
      for (int k = 0; k < perByte; ++k) {
        const int index = x + k < picture.width ? picture.indices[y * picture.width + x + k] : 0;
        // Shifts the first index of a byte to the top. At depth 2, k = 0 shifts by 6 and k = 3 by
        // 0.
        byte |= static_cast<std::uint8_t>(index << (8 - picture.bitDepth * (k + 1)));
      }
      rows.push_back(byte);
    }
  }
  // compressBound gives the largest size the deflated rows can take. compress2 at level 6 then
  // sets `length` to the real size, and the resize trims the buffer to it.
  uLongf length = compressBound(static_cast<uLong>(rows.size()));
  std::vector<std::uint8_t> deflated(length);
  compress2(deflated.data(), &length, rows.data(), static_cast<uLong>(rows.size()), 6);
  deflated.resize(length);
  chunk(out, "IDAT", deflated);
  // IEND carries no data: its length is 0 and its CRC covers only the type.
  chunk(out, "IEND", {});
  return out;
}

}  // namespace quintorel::test
