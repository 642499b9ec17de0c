// Decoded frames kept between a creation's passes.
#include "video/decoded_frames.h"

#include <utility>

#include "platform/physical_memory.h"

namespace quintorel {

namespace {

// Counts the vector's capacity rather than its size, so the budget reflects the memory the kept
// frame actually holds.
std::uint64_t bytesOf(const DeviceBitmap& frame) {
  return static_cast<std::uint64_t>(frame.pixels.capacity()) * sizeof(std::uint32_t);
}

}  // namespace

std::uint64_t decodedFramesBudget() { return physicalMemory() / 8; }

DecodedFrames::DecodedFrames(std::size_t count, std::uint64_t budget)
    : frames_(count), budget_(budget) {}

// The budget is tried last, so an out-of-range index, an empty frame or an entry already held is
// refused without taking any bytes from it.
bool DecodedFrames::keep(std::size_t i, DeviceBitmap& frame) {
  if (i >= frames_.size() || frame.pixels.empty() || !frames_[i].pixels.empty() ||
      !budget_.tryTake(bytesOf(frame))) {
    return false;
  }
  frames_[i] = std::move(frame);
  // Emptied explicitly, so the caller sees no pixels whatever the move left behind.
  frame.pixels = {};
  return true;
}

bool DecodedFrames::take(std::size_t i, DeviceBitmap& frame) {
  if (i >= frames_.size() || frames_[i].pixels.empty()) return false;
  // Given back before the move, while bytesOf can still measure the kept frame.
  budget_.giveBack(bytesOf(frames_[i]));
  frame = std::move(frames_[i]);
  frames_[i] = {};
  return true;
}

}  // namespace quintorel
