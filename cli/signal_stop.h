// SIGINT and SIGTERM taken as the window takes its cancel button: the work stops at its next
// step, the old target stays and the temporary file goes.
#pragma once

#include <string>

#include "composition/work_progress.h"

namespace quintorel::cli {

// One at a time. While it lives, the first SIGINT or SIGTERM cancels the work; a second one
// ends the program at once, for a user who will not wait for the cancel.
class SignalStop final : public WorkProgress {
 public:
  // Progress goes on to `shown` when there is one.
  explicit SignalStop(WorkProgress* shown);
  ~SignalStop() override;
  SignalStop(const SignalStop&) = delete;
  SignalStop& operator=(const SignalStop&) = delete;

  void advanced(WorkStage stage, int done, int total) override;
  [[nodiscard]] bool cancelled() const override;

  // The signal that came, or 0.
  [[nodiscard]] int caught() const;

 private:
  WorkProgress* shown_;
};

// "SIGINT", "SIGTERM", or the number.
[[nodiscard]] std::string signalName(int signal);

}  // namespace quintorel::cli
