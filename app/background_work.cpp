// Work on a worker thread, answered on the UI thread.
//
// The worker and the UI thread share only what mutex_ guards; Qt carries no data between them,
// just the call of serve() that tells the UI thread to look.
#include "app/background_work.h"

#include <pthread.h>

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <thread>
#include <utility>

#include "app/input_hold.h"

namespace quintorel {

BackgroundWork::BackgroundWork(QWidget* window, std::chrono::milliseconds boxDelay)
    : window_(window), boxDelay_(boxDelay) {}

BackgroundWork::~BackgroundWork() { delete box_; }

void BackgroundWork::run(const std::function<void()>& work) {
  InputHold hold;
  QEventLoop loop;
  loop_ = &loop;
  QTimer boxTimer;
  boxTimer.setSingleShot(true);
  connect(&boxTimer, &QTimer::timeout, this, [this, &hold] {
    showBox();
    hold.letThrough(box_);
  });
  boxTimer.start(boxDelay_);

  std::exception_ptr failure;
  std::thread worker([this, &work, &failure] {
    // Named so that top, a debugger or a benchmark tells it from the UI thread.
    ::pthread_setname_np(::pthread_self(), "quintorel-work");
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      finished_ = true;
    }
    ring();
  });
  loop.exec();
  worker.join();
  loop_ = nullptr;
  if (box_) box_->hide();
  if (failure) std::rethrow_exception(failure);
}

void BackgroundWork::callOnUiThread(const std::function<void()>& call) {
  std::unique_lock lock(mutex_);
  call_ = &call;
  callDone_ = false;
  lock.unlock();
  ring();
  lock.lock();
  answered_.wait(lock, [this] { return callDone_; });
  if (std::exception_ptr failure = std::exchange(callFailure_, nullptr)) {
    std::rethrow_exception(failure);
  }
}

void BackgroundWork::advanced(WorkStage stage, int done, int total) {
  {
    const std::lock_guard lock(mutex_);
    stage_ = stage;
    done_ = done;
    total_ = total;
  }
  ring();
}

bool BackgroundWork::cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

void BackgroundWork::ring() {
  // One serve() on its way answers everything asked before it runs.
  if (!rung_.exchange(true)) QMetaObject::invokeMethod(this, "serve", Qt::QueuedConnection);
}

void BackgroundWork::serve() {
  rung_.store(false);
  std::unique_lock lock(mutex_);
  const std::function<void()>* call = std::exchange(call_, nullptr);
  const WorkStage stage = stage_;
  const int done = done_;
  const int total = total_;
  const bool finished = finished_;
  lock.unlock();

  if (call) {
    std::exception_ptr failure;
    try {
      (*call)();
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    callFailure_ = failure;
    callDone_ = true;
    lock.unlock();
    answered_.notify_one();
  }
  if (box_) box_->showProgress(stage, done, total);
  if (finished && loop_) loop_->quit();
}

void BackgroundWork::showBox() {
  {
    // Work that has ended shows no box, even for the moment before the loop stops.
    const std::lock_guard lock(mutex_);
    if (box_ || finished_) return;
  }
  box_ = new ProgressBox(window_);
  connect(box_, &ProgressBox::cancelRequested, this,
          [this] { cancelled_.store(true, std::memory_order_relaxed); });
  {
    const std::lock_guard lock(mutex_);
    box_->showProgress(stage_, done_, total_);
  }
  box_->show();
}

}  // namespace quintorel
