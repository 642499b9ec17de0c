// PreviousFrames: frames handed from frame thread to frame thread.
#include "video/previous_frames.h"

#include <algorithm>

namespace quintorel {

PreviousFrames::PreviousFrames(std::size_t threads, std::size_t depth)
    // Frames in hand at once, and one more: the frame a thread reads while its own is kept.
    : places_(std::max<std::size_t>(threads * depth, 1) + 1) {}

std::optional<std::span<const std::uint8_t>> PreviousFrames::put(int index,
                                                                 std::vector<std::uint8_t>& rows) {
  Place& place = placeOf(index);
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || place.frame == kFree; });
    if (stopped_) return std::nullopt;
  }
  place.rows.swap(rows);
  {
    const std::lock_guard lock(mutex_);
    place.frame = index;
  }
  changed_.notify_all();
  return std::span<const std::uint8_t>(place.rows);
}

void PreviousFrames::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

}  // namespace quintorel
