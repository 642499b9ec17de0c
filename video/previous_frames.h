// PreviousFrames: the frames the frame threads hand on to the thread of the frame after, for
// delta frames coded on the frame threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace quintorel {

// A delta frame is coded against the frame before it, which another frame thread converts. Each
// frame wanted by the next is handed over here as soon as it is converted, not when it is
// written, so that one thread's delta frame is coded while the next thread codes its own:
// frame i is put in its place once the frame before it there has been read, and read once.
// Every wait is on a frame before the waiting one, so that the frames in order always make
// progress; stop() ends the waits of threads whose frames will not be wanted.
class PreviousFrames {
 public:
  // Room for the frames of `threads` frame threads, each with `depth` frames in hand (see
  // forFramesInOrder): a place more than they hold, so that frame i's place is put again only
  // by frame i + threads * depth + 1, whose thread starts once frame i + 1 is written, after
  // frame i's thread is done with it.
  PreviousFrames(std::size_t threads, std::size_t depth);

  // Hands frame `index`'s rows over for the frame after it, without copying them: `rows` is
  // swapped with the room of the frame that was in the place. Returns the frame's rows, which
  // stay there for its own thread until it is done with the frame, or nothing once stopped.
  std::optional<std::span<const std::uint8_t>> put(int index, std::vector<std::uint8_t>& rows);
  // Calls use(rows) with frame `index` once it is kept, then gives its place up. False, without
  // calling `use`, once stopped.
  template <typename Use>
  bool take(int index, Use use) {
    Place& place = placeOf(index);
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopped_ || place.frame == index; });
      if (stopped_) return false;
    }
    use(std::span<const std::uint8_t>(place.rows));
    {
      const std::lock_guard lock(mutex_);
      place.frame = kFree;
    }
    changed_.notify_all();
    return true;
  }
  // Wakes every waiting thread; put and take give up from here on.
  void stop();

 private:
  static constexpr int kFree = -1;
  struct Place {
    std::vector<std::uint8_t> rows;  // kept from frame to frame
    int frame = kFree;               // the frame held, or kFree
  };
  Place& placeOf(int index) { return places_[static_cast<std::size_t>(index) % places_.size()]; }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopped_ = false;
  std::vector<Place> places_;
};

}  // namespace quintorel
