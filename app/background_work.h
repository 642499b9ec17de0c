// Long work run on a worker thread while the window keeps answering: it repaints, the user's
// input is held (a key or click refused with a beep, a request to close the window cancels the
// work and closes it once the work has ended), and a progress box with a cancel button shows
// once the work has taken half a second.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "app/progress_box.h"
#include "composition/work_progress.h"

class QEventLoop;

namespace quintorel {

class BackgroundWork final : public QObject, public WorkProgress {
  Q_OBJECT
 public:
  // `window` is the progress box's parent; the box shows once the work has run `boxDelay`.
  BackgroundWork(QWidget* window, std::chrono::milliseconds boxDelay);
  ~BackgroundWork() override;
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Runs `work` on a worker thread and returns once it has ended and every call it posted has
  // been made, the event loop running in the meantime. Rethrows the first failure in the
  // work's order: a posted call's, or else what `work` threw (Cancelled included). Called once,
  // on the UI thread.
  void run(const std::function<void()>& work);

  // For the work: `call` is made on the UI thread soon, after the calls posted before it,
  // while the work goes on. Once a posted call has failed, the later ones are dropped and this
  // and callOnUiThread() throw that failure.
  void post(std::function<void()> call);
  // For the work: makes `call` on the UI thread after the posted calls, waits for it and
  // rethrows what it threw. The widgets are reached only through these two.
  void callOnUiThread(const std::function<void()>& call);

  void advanced(WorkStage stage, int done, int total) override;
  [[nodiscard]] bool cancelled() const override;
  [[nodiscard]] bool passPointOfNoReturn() override;

 private slots:
  // Answers the worker on the UI thread: its calls, its progress, its end.
  void serve();

 private:
  void ring();
  void showBox();
  // Cancels the work as the box's cancel button does.
  void cancel();
  // Throws the failure of a posted call, if one failed. Called with mutex_ held.
  void throwPostedFailure() const;

  QPointer<QWidget> window_;
  std::chrono::milliseconds boxDelay_;
  QEventLoop* loop_ = nullptr;
  QPointer<ProgressBox> box_;
  // The box's cancel and the work's point of no return race for it: whichever comes first
  // holds, and the other learns it.
  enum class Course { Running, Cancelled, Irrevocable };
  std::atomic<Course> course_ = Course::Running;
  std::atomic<bool> rung_ = false;  // a serve() is on its way

  // Shared with the worker, under mutex_.
  std::mutex mutex_;
  std::condition_variable answered_;
  std::vector<std::function<void()>> posted_;  // in the order posted
  std::exception_ptr postedFailure_;
  const std::function<void()>* call_ = nullptr;  // waiting to be made on the UI thread
  bool callDone_ = false;
  std::exception_ptr callFailure_;
  WorkStage stage_ = WorkStage::Adding;
  int done_ = 0;
  int total_ = 0;
  bool finished_ = false;
};

}  // namespace quintorel
