// The BI_RLE8 stream of a clip.
#include "video/rle8_stream.h"

#include <algorithm>

namespace quintorel {

namespace {

// Negative sizes clamp to zero; the third value is the width rounded up to a multiple of four, as
// DIB rows are padded: a width of 5 gives (5 + 3) / 4 * 4 = 8.
Rle8Shape shapeOf(const BitmapInfoHeader& header) {
  const int width = std::max(header.biWidth, 0);
  return {width, std::max(header.biHeight, 0), (static_cast<std::size_t>(width) + 3) / 4 * 4};
}

}  // namespace

// A key interval of zero or less becomes 1.
Rle8Stream::Rle8Stream(const BitmapInfoHeader& header, std::int32_t keyInterval)
    : shape_(shapeOf(header)), keyInterval_(std::max(keyInterval, 1)) {}

// The header's fields are set before writeTo so that the block carries the coded form; the image
// size is the largest coding of the header's own shape, capped at what 32 bits hold.
void Rle8Stream::describe(AviStreamInfo& info, BitmapInfoHeader& header,
                          std::span<std::uint8_t> block) {
  info.fccHandler = kRle8Handler;
  info.dwSuggestedBufferSize = 0;
  header.biCompression = BI_RLE8;
  header.biSizeImage = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(Rle8Coder::largestCoding(shapeOf(header)), 0xFFFFFFFF));
  header.writeTo(block);
}

// Both coders take the shape fixed at construction, not one from the rows' length.
std::span<const std::uint8_t> Rle8Stream::codeKeyFrame(Rle8Coder& coder,
                                                       std::span<const std::uint8_t> rows,
                                                       std::vector<std::uint8_t>& room) const {
  return coder.keyFrame(rows, shape_, room);
}

std::span<const std::uint8_t> Rle8Stream::codeDeltaFrame(Rle8Coder& coder,
                                                         std::span<const std::uint8_t> rows,
                                                         std::span<const std::uint8_t> previous,
                                                         std::vector<std::uint8_t>& room) const {
  return coder.deltaFrame(rows, previous, shape_, room);
}

}  // namespace quintorel
