// The preview's decoding, on a thread of its own for pictures large enough to keep the window
// from answering, with the decoded copy's memory taken from the picture memory budget.
#pragma once

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/bitmap.h"
#include "platform/device_bitmap.h"
#include "platform/memory_budget.h"

namespace quintorel {

// A decoded picture and its share of the budget, given back when the last copy goes.
class DecodedPicture {
 public:
  DecodedPicture(DeviceBitmap pixels, std::shared_ptr<MemoryBudget> budget, std::uint64_t share)
      : pixels_(std::move(pixels)), budget_(std::move(budget)), share_(share) {}
  ~DecodedPicture() {
    if (budget_) budget_->giveBack(share_);
  }
  DecodedPicture(const DecodedPicture&) = delete;
  DecodedPicture& operator=(const DecodedPicture&) = delete;

  DeviceBitmap& pixels() { return pixels_; }

 private:
  DeviceBitmap pixels_;
  std::shared_ptr<MemoryBudget> budget_;
  std::uint64_t share_;
};

// Decodes one picture at a time; a newer request replaces one not yet begun, and the result of
// one overtaken while it ran is dropped. Results come back through the event loop of the thread
// that made the decoder, or at once for a picture small enough to decode on the spot.
class PreviewDecoder final : public QObject {
  Q_OBJECT
 public:
  // Told the decoded picture, or null for one that shows nothing.
  using Done = std::function<void(std::shared_ptr<DecodedPicture>)>;

  // `done` is called on the thread that makes the decoder, through its event loop.
  explicit PreviewDecoder(Done done);
  // Waits for a decoding under way to end; its result is dropped.
  ~PreviewDecoder() override;
  PreviewDecoder(const PreviewDecoder&) = delete;
  PreviewDecoder& operator=(const PreviewDecoder&) = delete;

  // Where the decoded copies take their share from; none counts them.
  void setBudget(std::shared_ptr<MemoryBudget> budget) { budget_ = std::move(budget); }
  // Decodes `picture`, dropping whatever an earlier request would still bring.
  void request(const Bitmap& picture);
  // True while a request has not been answered.
  [[nodiscard]] bool busy() const { return pending_ != answered_; }

  // Pictures of more pixels than this are decoded on the thread; smaller ones, quick to decode,
  // at once, so that the preview changes without a blank moment.
  static constexpr std::uint64_t kDecodeAtOnceUpTo = 1024 * 1024;

 private:
  std::shared_ptr<DecodedPicture> decode(const Bitmap& picture) const;
  // The thread's loop.
  void serve();

 private slots:
  // Hands the thread's last result on, on the UI thread. Called by name, so that nothing Qt
  // hands between threads carries data.
  void deliver();

 private:
  Done done_;
  std::shared_ptr<MemoryBudget> budget_;
  std::uint64_t pending_ = 0;   // requests made, on the UI thread
  std::uint64_t answered_ = 0;  // requests answered or dropped, on the UI thread

  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<std::pair<std::uint64_t, Bitmap>> next_;  // under mutex_
  // The last picture decoded and its request, under mutex_.
  std::optional<std::pair<std::uint64_t, std::shared_ptr<DecodedPicture>>> result_;
  bool stopping_ = false;  // under mutex_
  std::thread thread_;
};

}  // namespace quintorel
