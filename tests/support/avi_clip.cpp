// Clip fixtures for the AVI writer's tests.
#include "tests/support/avi_clip.h"

#include "platform/bitmap_info_header.h"

namespace quintorel::test {

// Rounds the width up to a multiple of 4, one byte per pixel: a width of 70 gives 72, a width of 1
// gives 4.
std::size_t clipRowBytes(int width) { return (static_cast<std::size_t>(width) + 3) / 4 * 4; }

// Red is the index itself, so the 256 entries already differ by red alone; blue wraps modulo 256,
// so index 7 gives 7, 248, 3.
std::array<std::uint8_t, 3> clipColour(int index) {
  return {static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(255 - index),
          static_cast<std::uint8_t>(index * 37)};
}

std::vector<std::uint8_t> clipFormat(int width, int height) {
  // Zero-filled, so the fourth byte of each palette quad is still 0 after the loop.
  std::vector<std::uint8_t> format(BitmapInfoHeader::kSize + 256 * kRgbQuadSize);
  BitmapInfoHeader header;
  header.biSize = BitmapInfoHeader::kSize;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 8;
  header.biCompression = BI_RGB;
  // One uncompressed frame: padded rows times the height.
  header.biSizeImage =
      static_cast<std::uint32_t>(clipRowBytes(width) * static_cast<std::size_t>(height));
  header.biClrUsed = 256;
  header.writeTo(format);
  for (int i = 0; i < 256; ++i) {
    const auto [red, green, blue] = clipColour(i);
    std::uint8_t* quad = format.data() + BitmapInfoHeader::kSize + i * kRgbQuadSize;
    // Quads are stored blue, green, red, the reverse of the order clipColour returns.
    quad[0] = blue;
    quad[1] = green;
    quad[2] = red;
  }
  return format;
}

std::vector<std::uint8_t> clipFrame(int width, int height, int index) {
  const std::size_t stride = clipRowBytes(width);
  std::vector<std::uint8_t> frame(stride * static_cast<std::size_t>(height), 0xEE);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Indices wrap modulo 256: x 2, y 1, index 3 gives 2 + 3 + 21 = 26, and each later frame
      // shifts every pixel by 7, so consecutive frames differ.
      frame[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(x + 3 * y + 7 * index);
    }
  }
  return frame;
}

AviStreamInfo clipStreamInfo(const ClipShape& clip) {
  AviStreamInfo info;
  info.fccType = streamtypeVIDEO;
  info.fccHandler = 0;
  info.dwScale = 1;
  info.dwRate = clip.rate;
  // One whole uncompressed frame, the same size as biSizeImage in the format.
  info.dwSuggestedBufferSize =
      static_cast<std::uint32_t>(clipRowBytes(clip.width) * static_cast<std::size_t>(clip.height));
  info.rcFrame = {0, 0, clip.width, clip.height};
  return info;
}

void writeClip(const std::filesystem::path& path, const ClipShape& clip, FileOps* ops) {
  AviFileOptions options;
  options.riffLimit = clip.riffLimit;
  options.ops = ops;
  AviFile file = AviFile::open(path, options);
  file.createStream(clipStreamInfo(clip));
  file.setFormat(clipFormat(clip.width, clip.height));
  // Frames are numbered from 0, each flagged a key frame, and finish is called only after the last
  // one.
  for (int i = 0; i < clip.frames; ++i) {
    file.write(i, clipFrame(clip.width, clip.height, i), AVIIF_KEYFRAME);
  }
  file.finish();
}

}  // namespace quintorel::test
