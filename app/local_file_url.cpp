// Dropped URLs and dialog folders, their bytes kept.
#include "app/local_file_url.h"

#include "app/path_text.h"

namespace quintorel {

std::optional<std::filesystem::path> localFilePath(const QUrl& url) {
  if (!url.isLocalFile()) return std::nullopt;
  const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
  const QByteArray bytes = QByteArray::fromPercentEncoding(encoded);
  // A file on another host, as toLocalFile() names it.
  const QString host = url.host();
  if (!host.isEmpty() && host != QStringLiteral("localhost")) {
    return std::filesystem::path("//" + host.toStdString() + bytes.toStdString());
  }
  return std::filesystem::path(bytes.toStdString());
}

QString nearestNamedFolder(const std::filesystem::path& folder) {
  for (std::filesystem::path at = folder; !at.empty(); at = at.parent_path()) {
    const QString text = pathText(at);
    if (textPath(text) == at) return text;
    if (at == at.parent_path()) break;
  }
  return {};
}

}  // namespace quintorel
