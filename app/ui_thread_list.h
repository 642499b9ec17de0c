// The composition list and a status panel as work on another thread sees them: each call is
// made on the UI thread, which owns the widgets. Appending is posted and the work goes on;
// every other call waits for the appends before it and for its own answer.
#pragma once

#include "app/background_work.h"
#include "composition/composition_list.h"
#include "composition/status_text.h"

namespace quintorel {

class UiThreadList final : public CompositionList {
 public:
  UiThreadList(CompositionList& list, BackgroundWork& work) : list_(list), work_(work) {}

  int count() const override;
  std::string text(int index) const override;
  const Bitmap& object(int index) const override;
  void append(const std::string& text, Bitmap picture) override;
  void remove(int index) override;
  void move(int from, int to) override;
  bool selected(int index) const override;
  int itemIndex() const override;

 private:
  CompositionList& list_;
  BackgroundWork& work_;
};

class UiThreadText final : public StatusText {
 public:
  UiThreadText(StatusText& text, BackgroundWork& work) : text_(text), work_(work) {}
  void setText(const std::string& text) override;

 private:
  StatusText& text_;
  BackgroundWork& work_;
};

}  // namespace quintorel
