// What long work tells whoever waits for it, and how it learns that it is no longer wanted.
#pragma once

#include <exception>

namespace quintorel {

enum class WorkStage {
  Adding,    // pictures loaded into the composition list
  Checking,  // frames decoded before the clip is written: sizes, decoding, the colours
  Writing,   // frames converted and written into the clip
};

class WorkProgress {
 public:
  virtual ~WorkProgress() = default;
  // `done` of the stage's `total` steps are finished. Called on the thread the work runs on.
  virtual void advanced(WorkStage stage, int done, int total) = 0;
  // True once the work is to be given up; it then stops at its next step. May be asked from
  // any thread.
  [[nodiscard]] virtual bool cancelled() const { return false; }
};

// Thrown by work that gave up because it was cancelled; it is no failure and shows nothing.
class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "cancelled"; }
};

}  // namespace quintorel
