// Work on a worker thread, answered on the UI thread.
//
// The worker and the UI thread share only what mutex_ guards; Qt carries no data between them,
// just the call of serve() that tells the UI thread to look. Posted calls and progress wait for
// a timer, so that the UI thread takes them in batches and sleeps in between, however fast the
// work makes them; a call the worker waits for, and the work's end, ring at once.
#include "app/background_work.h"

#include <pthread.h>

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <thread>
#include <utility>

#include "app/input_hold.h"

namespace quintorel {

namespace {

constexpr std::chrono::milliseconds kServeInterval{30};
// Posted calls waiting at the most: the work stays close behind what the window shows, so
// cancelling stops it soon after, and what it has read but not handed over stays small.
constexpr std::size_t kMaxPosted = 16;

}  // namespace

BackgroundWork::BackgroundWork(QWidget* window, std::chrono::milliseconds boxDelay)
    : window_(window), boxDelay_(boxDelay) {}

BackgroundWork::~BackgroundWork() { delete box_; }

void BackgroundWork::run(const std::function<void()>& work) {
  std::exception_ptr failure;
  QPointer<QWidget> toClose;
  {
    // A close asked for meanwhile cancels the work, as the box's cancel would, and is carried
    // out once the work has ended and input is no longer held.
    InputHold hold([this] { cancel(); });
    QEventLoop loop;
    loop_ = &loop;
    QTimer boxTimer;
    boxTimer.setSingleShot(true);
    connect(&boxTimer, &QTimer::timeout, this, [this, &hold] {
      showBox();
      hold.letThrough(box_);
    });
    boxTimer.start(boxDelay_);
    QTimer serveTimer;
    connect(&serveTimer, &QTimer::timeout, this, &BackgroundWork::serve);
    serveTimer.start(kServeInterval);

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
    toClose = hold.windowToClose();
  }
  if (toClose) toClose->close();
  // A posted call failed before the work went on to whatever it threw.
  if (postedFailure_) std::rethrow_exception(postedFailure_);
  if (failure) std::rethrow_exception(failure);
}

void BackgroundWork::post(std::function<void()> call) {
  std::unique_lock lock(mutex_);
  if (posted_.size() >= kMaxPosted) {
    lock.unlock();
    ring();
    lock.lock();
    answered_.wait(lock, [this] { return posted_.size() < kMaxPosted; });
  }
  throwPostedFailure();
  posted_.push_back(std::move(call));
}

void BackgroundWork::callOnUiThread(const std::function<void()>& call) {
  std::unique_lock lock(mutex_);
  throwPostedFailure();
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

void BackgroundWork::throwPostedFailure() const {
  if (postedFailure_) std::rethrow_exception(postedFailure_);
}

void BackgroundWork::advanced(WorkStage stage, int done, int total) {
  const std::lock_guard lock(mutex_);
  stage_ = stage;
  done_ = done;
  total_ = total;
}

bool BackgroundWork::cancelled() const { return course_.load() == Course::Cancelled; }

bool BackgroundWork::passPointOfNoReturn() {
  Course running = Course::Running;
  return course_.compare_exchange_strong(running, Course::Irrevocable) ||
         running == Course::Irrevocable;
}

void BackgroundWork::ring() {
  // One serve() on its way answers everything asked before it runs.
  if (!rung_.exchange(true)) QMetaObject::invokeMethod(this, "serve", Qt::QueuedConnection);
}

void BackgroundWork::serve() {
  rung_.store(false);
  std::unique_lock lock(mutex_);
  std::vector<std::function<void()>> posted = std::exchange(posted_, {});
  const std::function<void()>* call = std::exchange(call_, nullptr);
  const WorkStage stage = stage_;
  const int done = done_;
  const int total = total_;
  const bool finished = finished_;
  std::exception_ptr failed = postedFailure_;
  lock.unlock();
  // A worker waiting for room to post may go on.
  if (!posted.empty()) answered_.notify_all();

  // Only this thread sets postedFailure_; the worker reads it under the lock.
  for (std::function<void()>& next : posted) {
    if (failed) break;
    try {
      next();
    } catch (...) {
      failed = std::current_exception();
      lock.lock();
      postedFailure_ = failed;
      lock.unlock();
    }
  }
  if (call) {
    std::exception_ptr failure = failed;
    if (!failure) {
      try {
        (*call)();
      } catch (...) {
        failure = std::current_exception();
      }
    }
    lock.lock();
    // Handed over whole: the worker drops the last reference, so the exception goes on the
    // thread that read it.
    callFailure_ = std::move(failure);
    callDone_ = true;
    lock.unlock();
    answered_.notify_all();
  }
  if (box_) box_->showProgress(stage, done, total);
  if (finished && loop_) loop_->quit();
}

void BackgroundWork::cancel() {
  if (box_) {
    // Says so in the box, as its own button would.
    static_cast<QDialog*>(box_.data())->reject();
    return;
  }
  Course running = Course::Running;
  course_.compare_exchange_strong(running, Course::Cancelled);
}

void BackgroundWork::showBox() {
  {
    // Work that has ended shows no box, even for the moment before the loop stops.
    const std::lock_guard lock(mutex_);
    if (box_ || finished_) return;
  }
  box_ = new ProgressBox(window_);
  connect(box_, &ProgressBox::cancelRequested, this, [this] {
    Course running = Course::Running;
    course_.compare_exchange_strong(running, Course::Cancelled);
  });
  if (cancelled()) static_cast<QDialog*>(box_.data())->reject();
  {
    const std::lock_guard lock(mutex_);
    box_->showProgress(stage_, done_, total_);
  }
  box_->show();
}

}  // namespace quintorel
