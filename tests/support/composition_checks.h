// What tests of the composition operations look at: the frame-count panel's text and the
// list's names.
#pragma once

#include <string>
#include <vector>

#include "composition/composition_list.h"
#include "composition/operations.h"
#include "composition/status_text.h"

namespace quintorel::test {

struct RecordingStatus final : StatusText {
  std::string text = kInitialFrameCountText;  // as the panel reads before its first refresh
  int writes = 0;
  void setText(const std::string& t) override { text = t, ++writes; }
};

// The entries' names in order.
inline std::vector<std::string> names(const CompositionList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.count(); ++i) out.push_back(list.text(i));
  return out;
}

}  // namespace quintorel::test
