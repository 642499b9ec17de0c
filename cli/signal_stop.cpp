// The signal handlers behind SignalStop.
#include "cli/signal_stop.h"

#include <atomic>
#include <csignal>
#include <string>

namespace quintorel::cli {
namespace {

// A signal handler reaches nothing but what is static; it only notes the signal here. Atomic,
// as the frame threads ask for it too, and lock-free, as a handler may only touch such.
std::atomic<int> caughtSignal = 0;
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kStopSignals[] = {SIGINT, SIGTERM};

extern "C" void noteSignal(int signal) { caughtSignal = signal; }

}  // namespace

SignalStop::SignalStop(WorkProgress* shown) : shown_(shown) {
  caughtSignal = 0;
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  // Calls under way go on; the work looks for the signal between its steps. The handler gives
  // way to the default after the first signal, so that a second one ends the program.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (const int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

SignalStop::~SignalStop() {
  for (const int signal : kStopSignals) std::signal(signal, SIG_DFL);
}

void SignalStop::advanced(WorkStage stage, int done, int total) {
  if (shown_) shown_->advanced(stage, done, total);
}

bool SignalStop::cancelled() const { return caughtSignal != 0; }

int SignalStop::caught() const { return caughtSignal; }

std::string signalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
  }
  return "signal " + std::to_string(signal);
}

}  // namespace quintorel::cli
