// Frames written and the rate, on standard error, for a person watching a terminal.
#pragma once

#include <chrono>

#include "composition/work_progress.h"

namespace quintorel::cli {

class TerminalProgress final : public WorkProgress {
 public:
  TerminalProgress();
  // Shows the frames written; the other stages pass quickly enough to go unshown.
  void advanced(WorkStage stage, int done, int total) override;

 private:
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastShown_;
};

}  // namespace quintorel::cli
