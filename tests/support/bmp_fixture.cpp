// Writing small BMP files for the tests, field by field.
#include "tests/support/bmp_fixture.h"

#include <algorithm>
#include <span>

#include "platform/little_endian.h"
#include "tests/support/temp_dir.h"

namespace quintorel::test {
namespace {

constexpr std::size_t kLargestHeader = 124;

// The info header as `headerSize` bytes: the 124-byte header's fields, as many as fit.
std::vector<std::uint8_t> infoHeader(const BmpFields& f) {
  std::vector<std::uint8_t> header(std::max<std::size_t>(f.headerSize, kLargestHeader), 0);
  std::uint8_t* p = header.data();
  // The core header stores width and height as 16 bits each, so larger values are truncated by the
  // casts.
  if (f.headerSize == 12) {
    le::put32(p, 12);
    le::put16(p + 4, static_cast<std::uint16_t>(f.width));
    le::put16(p + 6, static_cast<std::uint16_t>(f.height));
    le::put16(p + 8, 1);
    le::put16(p + 10, f.bitCount);
  } else {
    BitmapInfoHeader info;
    info.biSize = f.headerSize;
    info.biWidth = f.width;
    info.biHeight = f.height;
    info.biPlanes = 1;
    info.biBitCount = f.bitCount;
    info.biCompression = f.compression;
    info.biSizeImage = f.sizeImage;
    info.biClrUsed = f.coloursUsed;
    info.writeTo(header);
    // The header masks go at 40, 44, 48 and 52, in the order red, green, blue, alpha.
    for (std::size_t i = 0; i < f.headerMasks.size(); ++i) {
      le::put32(p + 40 + 4 * i, f.headerMasks[i]);
    }
    le::put32(p + 56, f.colourSpace);
    // The same gamma value is written for each of the three channels, at 96, 100 and 104.
    for (int channel = 0; channel < 3; ++channel) le::put32(p + 96 + 4 * channel, f.gamma);
    le::put32(p + 112, f.profileData);
    le::put32(p + 116, f.profileSize);
  }
  header.resize(f.headerSize);
  return header;
}

}  // namespace

std::vector<std::uint8_t> makeBmp(const BmpFields& f) {
  // The 14-byte file header is left zero until the end, because bfSize needs the file's full
  // length.
  std::vector<std::uint8_t> file(14, 0);
  const std::vector<std::uint8_t> header = infoHeader(f);
  file.insert(file.end(), header.begin(), header.end());
  for (std::uint32_t mask : f.masks) {
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(mask >> (8 * i)));
  }
  // Each colour is stored blue, green, red; a fourth zero byte is added except behind a 12-byte
  // core header.
  for (std::uint32_t rgb : f.colours) {
    file.insert(file.end(), {static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
                             static_cast<std::uint8_t>(rgb >> 16)});
    if (f.headerSize != 12) file.push_back(0);
  }
  // This is the default bfOffBits. A 40-byte header with no masks or colours gives 14 + 40 = 54.
  const auto rowsStart = static_cast<std::uint32_t>(file.size());
  file.insert(file.end(), f.rows.begin(), f.rows.end());
  file[0] = 'B';
  file[1] = 'M';
  le::put32(&file[2], static_cast<std::uint32_t>(file.size()));
  le::put32(&file[10], f.offBits.value_or(rowsStart));
  return file;
}

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> file, std::size_t length) {
  file.resize(length);
  return file;
}

std::vector<std::uint8_t> makeBmp24(int width, int height, const PixelFunction& pixel) {
  // Each row is padded to a multiple of 4 bytes: width 5 gives 15 bytes, rounded up to 16.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    // Rows are bottom-up, so y = 0 (the top) is stored last.
    std::uint8_t* row = rows.data() + stride * static_cast<std::size_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgb = pixel(x, y);
      // The pixel is stored in the order blue, green, red.
      row[3 * x + 0] = static_cast<std::uint8_t>(rgb);
      row[3 * x + 1] = static_cast<std::uint8_t>(rgb >> 8);
      row[3 * x + 2] = static_cast<std::uint8_t>(rgb >> 16);
    }
  }
  // This size includes the row padding.
  const auto sizeImage = static_cast<std::uint32_t>(rows.size());
  return makeBmp(
      {.width = width, .height = height, .sizeImage = sizeImage, .rows = std::move(rows)});
}

void writeBmp24(const std::filesystem::path& path, int width, int height,
                const PixelFunction& pixel) {
  writeFile(path, makeBmp24(width, height, pixel));
}

void writeSolidBmp(const std::filesystem::path& path, int width, int height, std::uint32_t rgb) {
  writeBmp24(path, width, height, [rgb](int, int) { return rgb; });
}

}  // namespace quintorel::test
