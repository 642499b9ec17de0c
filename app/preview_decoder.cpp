// The preview's decoding thread.
#include "app/preview_decoder.h"

#include <QMetaObject>
#include <exception>
#include <utility>

namespace quintorel {

PreviewDecoder::PreviewDecoder(Done done) : done_(std::move(done)) {}

PreviewDecoder::~PreviewDecoder() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void PreviewDecoder::request(const Bitmap& picture) {
  const std::uint64_t id = ++pending_;
  const auto pixels =
      static_cast<std::uint64_t>(picture.width()) * static_cast<std::uint64_t>(picture.height());
  if (picture.empty() || pixels <= kDecodeAtOnceUpTo) {
    {
      // Whatever the thread still brings is older than this.
      const std::lock_guard lock(mutex_);
      next_.reset();
    }
    answered_ = id;
    done_(decode(picture));
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    next_.emplace(id, picture);
  }
  if (!thread_.joinable()) {
    thread_ = std::thread([this] { serve(); });
  } else {
    wake_.notify_all();
  }
}

std::shared_ptr<DecodedPicture> PreviewDecoder::decode(const Bitmap& picture) const {
  if (picture.empty()) return nullptr;
  // Four bytes a pixel. Taken when there is room; past the budget the copy is made all the
  // same, as the one picture the preview shows, and later pictures are held by reference.
  const std::uint64_t share = 4 * static_cast<std::uint64_t>(picture.width()) *
                              static_cast<std::uint64_t>(picture.height());
  const bool counted = budget_ && budget_->tryTake(share);
  auto decoded =
      std::make_shared<DecodedPicture>(DeviceBitmap(), counted ? budget_ : nullptr, share);
  try {
    ReadBuffer file;
    picture.decodeInto(decoded->pixels(), file);
  } catch (const std::exception&) {
    // A picture that passed the checks of adding can still be cut short, or its file changed
    // since: it shows nothing.
    return nullptr;
  }
  // Qt reads the top byte of a Format_RGB32 pixel in some paths; the device bitmap leaves it 0.
  for (std::uint32_t& pixel : decoded->pixels().pixels) pixel |= 0xFF000000u;
  return decoded;
}

void PreviewDecoder::deliver() {
  std::optional<std::pair<std::uint64_t, std::shared_ptr<DecodedPicture>>> result;
  {
    const std::lock_guard lock(mutex_);
    result = std::exchange(result_, std::nullopt);
  }
  // None left, or a later request has been made meanwhile and this one is no longer wanted.
  if (!result || result->first != pending_) return;
  answered_ = result->first;
  done_(std::move(result->second));
}

void PreviewDecoder::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || next_; });
    if (stopping_) return;
    auto [id, picture] = std::move(*next_);
    next_.reset();
    lock.unlock();
    std::shared_ptr<DecodedPicture> decoded = decode(picture);
    picture = Bitmap();
    lock.lock();
    // Handed over under the lock: what Qt hands between threads is invisible to the tools
    // that check ours.
    result_.emplace(id, std::move(decoded));
    lock.unlock();
    QMetaObject::invokeMethod(this, "deliver", Qt::QueuedConnection);
    lock.lock();
  }
}

}  // namespace quintorel
