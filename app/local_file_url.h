// The file a dropped file: URL names, byte for byte, and the folder a dialog can be opened in.
#pragma once

#include <QString>
#include <QUrl>
#include <filesystem>
#include <optional>

namespace quintorel {

// The path of a local file: URL as the bytes its percent-encoding gives, so that a name which
// is not valid UTF-8 (a file manager sends its bytes percent-encoded) keeps them; Qt's own
// toLocalFile() makes text of them first and loses them. Nothing for any other URL.
[[nodiscard]] std::optional<std::filesystem::path> localFilePath(const QUrl& url);

// `folder` as Qt can name it: the folder itself, or the nearest folder above it whose name
// Qt's text keeps, for a dialog that takes a folder only as text.
[[nodiscard]] QString nearestNamedFolder(const std::filesystem::path& folder);

}  // namespace quintorel
