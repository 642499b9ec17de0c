// Reading the Orientation tag from an Exif block's first image file directory, and turning
// pixels to match it.
#include "platform/exif_orientation.h"

#include <algorithm>
#include <cstddef>

namespace quintorel {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

// Reads 16- and 32-bit values in the byte order the TIFF header states, at offsets counted from
// the header's first byte, just after "Exif\0\0".
class TiffReader {
 public:
  explicit TiffReader(std::span<const std::uint8_t> tiff) : tiff_(tiff) {}

  bool readOrder() {
    // Eight bytes hold the order mark, the number 42 and the first directory's offset. get32(4)
    // later relies on this length.
    if (tiff_.size() < 8) return false;
    if (tiff_[0] == 'I' && tiff_[1] == 'I') {
      bigEndian_ = false;
    } else if (tiff_[0] == 'M' && tiff_[1] == 'M') {
      bigEndian_ = true;
    } else {
      return false;
    }
    // Reading 42 in the chosen order confirms that order.
    return get16(2) == 42;
  }
  bool has(std::size_t at, std::size_t length) const {
    // Comparing length against what remains after `at` keeps at + length from overflowing.
    return at <= tiff_.size() && length <= tiff_.size() - at;
  }
  // Callers check has() first.
  std::uint16_t get16(std::size_t at) const {
    const std::uint8_t* p = tiff_.data() + at;
    // With "II", the low byte comes first.
    return static_cast<std::uint16_t>(bigEndian_ ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
  }
  std::uint32_t get32(std::size_t at) const {
    // The 32-bit value is made from two 16-bit halves, the high half first in big-endian data.
    const std::uint32_t high = get16(bigEndian_ ? at : at + 2);
    const std::uint32_t low = get16(bigEndian_ ? at + 2 : at);
    return high << 16 | low;
  }

 private:
  std::span<const std::uint8_t> tiff_;
  bool bigEndian_ = false;
};

}  // namespace

Orientation readExifOrientation(std::span<const std::uint8_t> payload) {
  constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
  if (payload.size() < sizeof kExif ||
      !std::equal(std::begin(kExif), std::end(kExif), payload.begin())) {
    return Orientation::Normal;
  }
  TiffReader tiff(payload.subspan(sizeof kExif));
  if (!tiff.readOrder()) return Orientation::Normal;
  const std::size_t directory = tiff.get32(4);
  if (!tiff.has(directory, 2)) return Orientation::Normal;
  // A 2-byte entry count is followed by 12-byte entries. The loop stops at the first entry that
  // runs past the block.
  const std::size_t count = tiff.get16(directory);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = directory + 2 + 12 * i;
    if (!tiff.has(entry, 12)) break;
    if (tiff.get16(entry) != kOrientationTag) continue;
    // The value must be of TIFF type SHORT with count 1, so it sits in the entry itself. A
    // malformed entry ends the search with Normal.
    if (tiff.get16(entry + 2) != kShortType || tiff.get32(entry + 4) != 1) break;
    const std::uint16_t value = tiff.get16(entry + 8);
    // Values 1 to 8 match the enumeration's values one for one.
    if (value >= 1 && value <= 8) return static_cast<Orientation>(value);
    break;
  }
  return Orientation::Normal;
}

void applyOrientation(Orientation orientation, DeviceBitmap& picture,
                      std::vector<std::uint32_t>& scratch) {
  if (orientation == Orientation::Normal) return;
  const auto w = static_cast<std::size_t>(picture.width);
  const auto h = static_cast<std::size_t>(picture.height);
  // The pixels are copied out because `out` overwrites the picture in place. The size is
  // unchanged, so picture.pixels keeps its storage.
  scratch.assign(picture.pixels.begin(), picture.pixels.end());
  const std::uint32_t* in = scratch.data();
  std::uint32_t* out = picture.pixels.data();
  // The stored pixel each shown pixel (x, y) comes from.
  const auto turn = [&](std::size_t shownWidth, std::size_t shownHeight, auto source) {
    for (std::size_t y = 0; y < shownHeight; ++y) {
      for (std::size_t x = 0; x < shownWidth; ++x) *out++ = in[source(x, y)];
    }
  };
  switch (orientation) {
    case Orientation::Normal: break;
    case Orientation::MirroredHorizontally:
      turn(w, h, [&](std::size_t x, std::size_t y) { return y * w + (w - 1 - x); });
      break;
    case Orientation::Rotated180:
      turn(w, h, [&](std::size_t x, std::size_t y) { return (h - 1 - y) * w + (w - 1 - x); });
      break;
    case Orientation::MirroredVertically:
      turn(w, h, [&](std::size_t x, std::size_t y) { return (h - 1 - y) * w + x; });
      break;
    case Orientation::Transposed:
      // With w=3 and h=2, the shown picture is 2 wide and 3 tall. Shown (1,2) comes from index
      // 1*3+2 = 5, stored column 2 of row 1.
      turn(h, w, [&](std::size_t x, std::size_t y) { return x * w + y; });
      break;
    case Orientation::RotatedClockwise:
      // Shown (0,0) comes from (h-1)*w, the stored bottom-left pixel.
      turn(h, w, [&](std::size_t x, std::size_t y) { return (h - 1 - x) * w + y; });
      break;
    case Orientation::Transversed:
      turn(h, w, [&](std::size_t x, std::size_t y) { return (h - 1 - x) * w + (w - 1 - y); });
      break;
    case Orientation::RotatedAnticlockwise:
      turn(h, w, [&](std::size_t x, std::size_t y) { return x * w + (w - 1 - y); });
      break;
  }
  // The sides are swapped only after filling, since the index lambdas use the stored w and h.
  if (swapsSides(orientation)) std::swap(picture.width, picture.height);
}

}  // namespace quintorel
