// The operations behind the composition list's handlers: add all, add one, remove selected,
// show current, fit to box, and the frame-count text they refresh.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "composition/composition_list.h"
#include "composition/name_list.h"
#include "composition/preview.h"
#include "composition/status_text.h"
#include "composition/work_progress.h"
#include "platform/bitmap.h"

namespace quintorel {

// "フレーム数" followed by the count in decimal digits.
std::string frameCountText(int count);
// The panel's text before its first refresh.
inline constexpr const char* kInitialFrameCountText = "フレーム数　：";

// Each operation raises Error on failure and then leaves the rest undone: entries appended
// before the failure stay and the frame-count text is not refreshed. Adding loads pictures
// as `options` say and tells `progress` of each file; Add all cancelled through `progress`
// keeps the entries appended so far and refreshes the frame-count text.
void addAll(const NameList& files, CompositionList& list, StatusText& frameCount,
            const LoadOptions& options = {}, WorkProgress* progress = nullptr);
// Add one cancelled through `progress` while its picture loads appends nothing.
void addOne(const NameList& files, CompositionList& list, StatusText& frameCount,
            const LoadOptions& options = {}, WorkProgress* progress = nullptr);
// Each of `paths` in turn: a directory as Add all adds the files a file list shows for it, a
// file as Add one adds it; `progress` counts the files of all of them together. Stops at the
// first failure, or at a cancellation through `progress`.
void addPaths(const std::vector<std::filesystem::path>& paths, CompositionList& list,
              StatusText& frameCount, const LoadOptions& options = {},
              WorkProgress* progress = nullptr);
void removeSelected(CompositionList& list, StatusText& frameCount);
void showCurrent(const CompositionList& list, Preview& preview, StatusText& frameCount);
void fitToBox(bool ticked, Preview& preview);

}  // namespace quintorel
