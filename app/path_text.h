// File names between the core, which keeps their bytes, and Qt, which shows them as text: the
// bytes are decoded as the system decodes file names, and encoded back the same way, so a name
// that is not valid in the locale's encoding still round-trips.
#pragma once

#include <QFile>
#include <QString>
#include <filesystem>

namespace quintorel {

inline QString pathText(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

inline std::filesystem::path textPath(const QString& text) {
  return QFile::encodeName(text).toStdString();
}

}  // namespace quintorel
