// Entering a directory for the file browser.
#include "app/directory_contents.h"

#include <system_error>

#include "composition/file_listing.h"
#include "platform/error.h"

namespace quintorel {

// Makes the path absolute and lexically normal, reads its files and subdirectories, and only then
// makes it the process's working directory; if that change fails, an Error names the directory and
// the system's reason.
DirectoryContents enterDirectory(const std::filesystem::path& directory) {
  DirectoryContents contents;
  contents.directory = std::filesystem::absolute(directory).lexically_normal();
  // The root "/" has no relative path, so it is kept whole.
  if (contents.directory.has_relative_path() && !contents.directory.has_filename()) {
    contents.directory = contents.directory.parent_path();  // "/a/b/" names the same as "/a/b"
  }
  contents.files = listFileNames(contents.directory);
  contents.subdirectories = listSubdirectoryNames(contents.directory);
  std::error_code error;
  std::filesystem::current_path(contents.directory, error);
  if (error) {
    throw Error(Message::of(MessageId::CouldNotChangeDirectory, contents.directory.string(),
                            error.message()));
  }
  return contents;
}

}  // namespace quintorel
