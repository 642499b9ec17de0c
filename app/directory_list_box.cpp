// The directory list DirectoryListBox1.
#include "app/directory_list_box.h"

#include <QApplication>
#include <QStyle>

#include "app/directory_contents.h"
#include "app/file_list_box.h"
#include "app/guarded.h"
#include "app/path_text.h"

namespace quintorel {

namespace {

// Each entry's full path, stored as the bytes of path.string(), so that openSelected() enters it
// whatever text the row shows.
constexpr int kPathRole = Qt::UserRole + 2;

}  // namespace

DirectoryListBox::DirectoryListBox(QWidget* parent) : ListBox(parent, 16) {
  setIconSize({16, 16});
  // Double-click and Enter both enter the selected entry.
  connect(this, &ListBox::dblClick, this, &DirectoryListBox::openSelected);
  connect(this, &ListBox::enterPressed, this, &DirectoryListBox::openSelected);
}

void DirectoryListBox::setDirectory(const std::filesystem::path& directory) {
  const DirectoryContents contents = enterDirectory(directory);
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);

  // enterDirectory() has already thrown or succeeded here, so a directory that cannot be entered
  // leaves the old list as it was.
  clear();
  int level = 0;
  std::filesystem::path reached;
  auto add = [&](const std::string& name, const std::filesystem::path& path, const QIcon& icon) {
    appendName(name, level);
    QListWidgetItem* entry = item(count() - 1);
    entry->setIcon(icon);
    const std::string bytes = path.string();
    entry->setData(kPathRole, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  };
  // For "/home/u" the steps "/", "home", "u" become rows at levels 0, 1 and 2 with open icons, the
  // last one current; subdirectories then follow at level 3 with closed icons.
  for (const auto& step : contents.directory) {
    reached /= step;
    add(step.string(), reached, open);
    ++level;
  }
  setCurrentRow(count() - 1);
  for (const std::string& name : contents.subdirectories) {
    add(name, contents.directory / name, closed);
  }

  directory_ = contents.directory;
  // With no file list attached, only this list and the signal change.
  if (fileList_) fileList_->showNames(contents.directory, contents.files);
  emit directoryChanged(pathText(contents.directory));
}

void DirectoryListBox::openSelected() {
  const int row = itemIndex();
  if (row < 0) return;
  const QByteArray path = item(row)->data(kPathRole).toByteArray();
  // An error shows in the error box, and the list keeps its rows.
  guarded([&] { setDirectory(path.toStdString()); });
}

}  // namespace quintorel
