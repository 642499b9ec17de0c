// Telling picture formats apart by their signatures.
#include "platform/picture_format.h"

#include <algorithm>
#include <array>

namespace quintorel {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Start of image, then the first marker's 0xFF.
constexpr std::array<std::uint8_t, 3> kJpegSignature = {0xFF, 0xD8, 0xFF};

template <std::size_t N>
bool startsWith(std::span<const std::uint8_t> head, const std::array<std::uint8_t, N>& signature) {
  return head.size() >= N && std::equal(signature.begin(), signature.end(), head.begin());
}

}  // namespace

PictureFormat pictureFormatOf(std::span<const std::uint8_t> head) {
  if (head.size() >= 2 && head[0] == 'B' && head[1] == 'M') return PictureFormat::Bmp;
  if (startsWith(head, kPngSignature)) return PictureFormat::Png;
  if (startsWith(head, kJpegSignature)) return PictureFormat::Jpeg;
  return PictureFormat::Other;
}

}  // namespace quintorel
