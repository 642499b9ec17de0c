// The composition list's operations, written against the small list, status and preview
// interfaces so the window, the command line and the tests share them.
#include "composition/operations.h"

#include <exception>
#include <utility>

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

bool isCancelled(const WorkProgress* progress) { return progress && progress->cancelled(); }

// The picture is loaded before the entry is made, so a file that fails leaves no entry; nor
// does one whose loading was cancelled, however long the loading took. False when cancelled.
// A failure names the file, which the described messages do not: among a thousand files the
// user could not tell which one it was.
bool addFile(const NameList& files, const std::string& name, CompositionList& list,
             const LoadOptions& options, const WorkProgress* progress) {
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
  if (isCancelled(progress)) return false;
  list.append(name, std::move(picture));
  return true;
}

// Adds every name of `files`, telling `progress` of each as one more of `total` done: the
// files of a drop are counted together. False when cancelled.
bool addEach(const NameList& files, CompositionList& list, const LoadOptions& options,
             WorkProgress* progress, int& done, int total) {
  for (int i = 0; i < files.count(); ++i) {
    if (isCancelled(progress) || !addFile(files, files.text(i), list, options, progress)) {
      return false;
    }
    if (progress) progress->advanced(WorkStage::Adding, ++done, total);
  }
  return true;
}

}  // namespace

std::string frameCountText(int count) { return "フレーム数" + std::to_string(count); }

void addAll(const NameList& files, CompositionList& list, StatusText& frameCount,
            const LoadOptions& options, WorkProgress* progress) {
  int done = 0;
  (void)addEach(files, list, options, progress, done, files.count());
  refreshFrameCount(list, frameCount);
}

void addOne(const NameList& files, CompositionList& list, StatusText& frameCount,
            const LoadOptions& options, WorkProgress* progress) {
  if (!addFile(files, files.text(files.itemIndex()), list, options, progress)) return;
  if (progress) progress->advanced(WorkStage::Adding, 1, 1);
  refreshFrameCount(list, frameCount);
}

void addPaths(const std::vector<std::filesystem::path>& paths, CompositionList& list,
              StatusText& frameCount, const LoadOptions& options, WorkProgress* progress) {
  // Each folder is listed first, so that the files of the whole drop can be counted; a
  // folder that cannot be listed still comes in its turn, after the paths before it.
  std::vector<NameSnapshot> lists;
  std::exception_ptr listingFailure;
  int total = 0;
  for (const std::filesystem::path& path : paths) {
    std::error_code ignored;
    try {
      if (std::filesystem::is_directory(path, ignored)) {
        lists.push_back(DirectoryFileList(path));
      } else {
        // As a file list showing this one file, current.
        const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : ".";
        lists.emplace_back(parent, std::vector<std::string>{path.filename().string()}, 0);
      }
    } catch (const Error&) {
      listingFailure = std::current_exception();
      break;
    }
    total += lists.back().count();
  }
  int done = 0;
  for (const NameSnapshot& files : lists) {
    const bool goOn = addEach(files, list, options, progress, done, total);
    refreshFrameCount(list, frameCount);
    if (!goOn) return;
  }
  if (listingFailure) std::rethrow_exception(listingFailure);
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
