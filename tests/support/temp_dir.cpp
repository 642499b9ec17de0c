// Temporary directories and whole-file reads and writes for the tests.
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace quintorel::test {

// mkdtemp replaces the six Xs in place and creates the directory readable only by its owner.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quintorel-test-XXXXXX").string();
  // Throwing here means no TempDir exists without its directory.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // Every filesystem call in the destructor takes the error_code overload, so failures are ignored
  // and nothing throws.
  std::error_code ignored;
  // Tests may leave read-only directories behind; give the owner back write access first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Adds owner permissions to every entry before removal, because remove_all cannot delete
    // entries inside a directory that lacks write or search access.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  // Truncation replaces any earlier contents; binary mode keeps the bytes unchanged.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Checked after the write, so both a failed open and a failed write throw.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  // Writes the string's bytes as they are, with no newline added.
  writeFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // istreambuf_iterator skips no whitespace, so every byte is kept. An empty file gives an empty
  // vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace quintorel::test
