// The drive selector DriveComboBox1.
#include "app/drive_combo_box.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>

#include "app/path_text.h"

namespace quintorel {

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent) {
  readVolumes();
  connect(this, &QComboBox::activated, this,
          [this](int index) { emit driveChosen(pathText(directoryFor(index))); });
}

// Each valid mounted root that is a directory is kept once, "/" is added if missing, and "/" sorts
// first, the rest by path: "/home", "/", "/boot" become "/", "/boot", "/home". Each item's data is
// its root, which findData() looks up.
void DriveComboBox::readVolumes() {
  QStringList roots;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    // Containers mount single files too (/etc/hosts); only directories can be shown.
    const QString root = volume.rootPath();
    if (volume.isValid() && QFileInfo(root).isDir() && !roots.contains(root)) roots << root;
  }
  if (!roots.contains(QStringLiteral("/"))) roots << QStringLiteral("/");
  std::sort(roots.begin(), roots.end(), [](const QString& a, const QString& b) {
    // The root first, then by path.
    if ((a == u'/') != (b == u'/')) return a == u'/';
    return a < b;
  });
  clear();
  for (const QString& root : roots) addItem(root, root);
}

void DriveComboBox::showDirectory(const std::filesystem::path& directory) {
  const QString path = pathText(directory);
  const QString root = QStorageInfo(path).rootPath();
  int index = findData(root);
  // A root not in the list, such as a volume mounted since, makes the volumes be read once more.
  if (index < 0) {
    readVolumes();
    index = findData(root);
  }
  // Still missing: the selection stays where it was.
  if (index < 0) return;
  setCurrentIndex(index);
  // Choosing this volume again returns to the directory last shown on it.
  lastDirectory_[root] = path;
}

std::filesystem::path DriveComboBox::directoryFor(int index) const {
  const QString root = itemData(index).toString();
  // A volume never shown yields its root.
  return textPath(lastDirectory_.value(root, root));
}

}  // namespace quintorel
