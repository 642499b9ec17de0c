// What long work tells whoever waits for it, and how it learns that it is no longer wanted.
#pragma once

#include "platform/cancelled.h"

namespace quintorel {

enum class WorkStage {
  Adding,     // pictures loaded into the composition list
  Checking,   // frames decoded before the clip is written: sizes, decoding, the colours
  Writing,    // frames converted and written into the clip
  Finishing,  // the clip's indexes written and the clip flushed to the disk; it may still stop
  Replacing,  // the finished clip put in place of the target; it can no longer stop
};

class WorkProgress {
 public:
  virtual ~WorkProgress() = default;
  // `done` of the stage's `total` steps are finished. Called on the thread the work runs on.
  virtual void advanced(WorkStage stage, int done, int total) = 0;
  // True once the work is to be given up; it then stops at its next step. May be asked from
  // any thread.
  [[nodiscard]] virtual bool cancelled() const { return false; }
  // Asked once, just before the step that cannot be undone: false when the work was cancelled
  // first, and it then gives up; true otherwise, and from then on a cancel is refused, so that
  // whoever asked for one learns the work went on. Called on the thread the work runs on.
  [[nodiscard]] virtual bool passPointOfNoReturn() { return !cancelled(); }
};

}  // namespace quintorel
