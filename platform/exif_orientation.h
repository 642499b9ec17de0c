// The EXIF orientation of a photograph: read from its Exif block, and applied to its pixels as
// every photo viewer applies it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/device_bitmap.h"

namespace quintorel {

// The EXIF Orientation tag's values: how the stored rows are to be turned to show the picture
// upright.
enum class Orientation : std::uint8_t {
  Normal = 1,
  MirroredHorizontally = 2,
  Rotated180 = 3,
  MirroredVertically = 4,
  Transposed = 5,        // mirrored about the top-left to bottom-right diagonal
  RotatedClockwise = 6,  // shown turned 90 degrees clockwise
  Transversed = 7,       // mirrored about the top-right to bottom-left diagonal
  RotatedAnticlockwise = 8,
};

// True when the orientation swaps the stored width and height.
constexpr bool swapsSides(Orientation orientation) {
  return static_cast<int>(orientation) >= static_cast<int>(Orientation::Transposed);
}

// The orientation that an APP1 segment's payload states (from "Exif\0\0" on). Normal when it
// is no Exif block, states none, or states a value out of range; never reads outside `payload`.
Orientation readExifOrientation(std::span<const std::uint8_t> payload);

// Turns `picture`, as stored, to show as `orientation` says. `scratch` holds a copy of the
// stored pixels meanwhile; its storage is reused.
void applyOrientation(Orientation orientation, DeviceBitmap& picture,
                      std::vector<std::uint32_t>& scratch);

}  // namespace quintorel
