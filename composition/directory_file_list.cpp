// A file list over one directory.
#include "composition/directory_file_list.h"

#include "composition/file_listing.h"

namespace quintorel {

DirectoryFileList::DirectoryFileList(const std::filesystem::path& directory)
    : NameSnapshot(directory, listFileNames(directory)) {}

}  // namespace quintorel
