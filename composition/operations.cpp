// The composition list's operations, written against the small list, status and preview
// interfaces so the window, the command line and the tests share them.
#include "composition/operations.h"

#include "composition/directory_file_list.h"
#include "composition/name_snapshot.h"
#include "platform/bitmap.h"
#include "platform/error.h"
#include "platform/messages.h"

namespace quintorel {

namespace {

void refreshFrameCount(const CompositionList& list, StatusText& frameCount) {
  frameCount.setText(frameCountText(list.count()));
}

// The picture is loaded before the entry is made, so a file that fails leaves no entry. A
// failure names the file, which the described messages do not: among a thousand files the user
// could not tell which one it was.
void addFile(const NameList& files, const std::string& name, CompositionList& list,
             const LoadOptions& options) {
  Bitmap picture;
  try {
    picture = Bitmap::loadFromFile(files.directory(), name, options);
  } catch (Error& error) {
    // A file given alone to the command line is named as it was given.
    if (error.file().empty()) {
      error.setFile(files.directory() == "." ? std::filesystem::path(name)
                                             : files.directory() / name);
    }
    throw;
  }
  list.append(name, std::move(picture));
}

}  // namespace

std::string frameCountText(int count) { return "フレーム数" + std::to_string(count); }

void addAll(const NameList& files, CompositionList& list, StatusText& frameCount,
            const LoadOptions& options, WorkProgress* progress) {
  const int n = files.count();
  for (int i = 0; i < n; ++i) {
    if (progress && progress->cancelled()) break;
    addFile(files, files.text(i), list, options);
    if (progress) progress->advanced(WorkStage::Adding, i + 1, n);
  }
  refreshFrameCount(list, frameCount);
}

void addOne(const NameList& files, CompositionList& list, StatusText& frameCount,
            const LoadOptions& options) {
  addFile(files, files.text(files.itemIndex()), list, options);
  refreshFrameCount(list, frameCount);
}

void addPaths(const std::vector<std::filesystem::path>& paths, CompositionList& list,
              StatusText& frameCount, const LoadOptions& options, WorkProgress* progress) {
  for (const std::filesystem::path& path : paths) {
    if (progress && progress->cancelled()) return;
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
      addAll(DirectoryFileList(path), list, frameCount, options, progress);
    } else {
      // As a file list showing this one file, current.
      const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : ".";
      addOne(NameSnapshot(parent, {path.filename().string()}, 0), list, frameCount, options);
    }
  }
}

void removeSelected(CompositionList& list, StatusText& frameCount) {
  // From the last entry down, so a deletion never shifts an entry still to be visited.
  for (int i = list.count() - 1; i >= 0; --i) {
    if (list.selected(i)) list.remove(i);
  }
  refreshFrameCount(list, frameCount);
}

void showCurrent(const CompositionList& list, Preview& preview, StatusText& frameCount) {
  preview.setPicture(list.object(list.itemIndex()));
  refreshFrameCount(list, frameCount);
}

void fitToBox(bool ticked, Preview& preview) { preview.setStretch(ticked); }

}  // namespace quintorel
