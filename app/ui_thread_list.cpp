// Calls on the composition list and a status panel, made on the UI thread.
#include "app/ui_thread_list.h"

#include <utility>

namespace quintorel {

namespace {

// The result of `call` made on the UI thread.
template <typename Call>
auto onUiThread(BackgroundWork& work, Call call) {
  decltype(call()) result{};
  work.callOnUiThread([&] { result = call(); });
  return result;
}

}  // namespace

int UiThreadList::count() const {
  return onUiThread(work_, [this] { return list_.count(); });
}

std::string UiThreadList::text(int index) const {
  return onUiThread(work_, [&] { return list_.text(index); });
}

const Bitmap& UiThreadList::object(int index) const {
  return *onUiThread(work_, [&] { return &list_.object(index); });
}

void UiThreadList::append(const std::string& text, Bitmap picture) {
  // Appending does not wait: the work reads its next file meanwhile, and learns of a refusal
  // at its next call. The call may be made after this object is gone, so it holds the list
  // itself, which outlives the work.
  work_.post([&list = list_, text, picture = std::move(picture)]() mutable {
    list.append(text, std::move(picture));
  });
}

void UiThreadList::remove(int index) {
  work_.callOnUiThread([&] { list_.remove(index); });
}

void UiThreadList::move(int from, int to) {
  work_.callOnUiThread([&] { list_.move(from, to); });
}

bool UiThreadList::selected(int index) const {
  return onUiThread(work_, [&] { return list_.selected(index); });
}

int UiThreadList::itemIndex() const {
  return onUiThread(work_, [this] { return list_.itemIndex(); });
}

void UiThreadText::setText(const std::string& text) {
  work_.callOnUiThread([&] { text_.setText(text); });
}

}  // namespace quintorel
