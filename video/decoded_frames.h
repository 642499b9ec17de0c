// Pictures decoded by a creation's checking pass, kept for its writing pass while memory allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/device_bitmap.h"
#include "platform/memory_budget.h"

namespace quintorel {

// What a creation may hold of decoded frames unless told otherwise: an eighth of the machine's
// memory. Unlike the pictures' files, which the window holds as long as their entries, these
// are held for one creation only; a clip of 600 frames of 1280 x 720 takes 2.2 GB.
[[nodiscard]] std::uint64_t decodedFramesBudget();

// Inflating a PNG or decoding a JPEG costs several times what the rest of a frame's work does,
// and the clip's palette must be known before its first frame is mapped: without these, every
// such picture would be decoded twice. Each entry is kept and taken by one thread at a time;
// entries may be on different threads.
class DecodedFrames {
 public:
  DecodedFrames(std::size_t count, std::uint64_t budget);

  // Takes `frame`'s pixels as entry i's when the budget still holds them; `frame` is left
  // without pixels then, and as it was otherwise.
  bool keep(std::size_t i, DeviceBitmap& frame);
  // Moves entry i's frame into `frame` when it was kept, giving its memory back.
  bool take(std::size_t i, DeviceBitmap& frame);

 private:
  std::vector<DeviceBitmap> frames_;  // a kept entry's has pixels
  MemoryBudget budget_;
};

}  // namespace quintorel
