// Which kind of picture a file holds, told by its first bytes whatever its name, and the size
// a PNG or JPEG file's header states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quintorel {

enum class PictureFormat { Bmp, Png, Jpeg, Other };

// Enough of a file's start to tell every format apart.
inline constexpr std::size_t kFormatSignatureSize = 8;

// The format whose signature `head` starts with; Other when it is shorter than its signature.
PictureFormat pictureFormatOf(std::span<const std::uint8_t> head);

// A picture's size as its header states it, before decoding; for a JPEG, as it is shown, its
// EXIF orientation applied.
struct PictureSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

}  // namespace quintorel
