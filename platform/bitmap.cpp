// The bitmap object: loading a picture file's content once, with the checks adding makes, and
// decoding it on request.
#include "platform/bitmap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>

#include "platform/bmp_decoder.h"
#include "platform/error.h"
#include "platform/file_descriptor.h"
#include "platform/jpeg_decoder.h"
#include "platform/little_endian.h"
#include "platform/messages.h"
#include "platform/png_decoder.h"
#include "platform/png_indices.h"

namespace quintorel {

namespace {

PictureFormat checkedFormat(std::span<const std::uint8_t> fileStart) {
  const PictureFormat format = pictureFormatOf(fileStart);
  if (format == PictureFormat::Other) throw Error(std::string(messages::kInvalidBitmap));
  return format;
}

// The size the info header at the start of `content` states, once the header is of a size
// decoding knows.
BmpDimensions checkedDimensions(std::span<const std::uint8_t> content) {
  if (content.size() < 4 || !isBmpHeaderSize(le::get32(content.data()))) {
    throw Error(std::string(messages::kInvalidBitmap));
  }
  return readBmpDimensions(content);
}

// The size the header of a whole file, or of its start, states, once the header passes the
// checks adding makes.
PictureSize checkedSize(PictureFormat format, std::span<const std::uint8_t> file) {
  switch (format) {
    case PictureFormat::Png: return checkPngHeader(file).size;
    case PictureFormat::Jpeg: return checkJpegHeader(file).shown;
    default: {
      const BmpDimensions dimensions = checkedDimensions(file.subspan(kBmpFileHeaderSize));
      return {dimensions.width, dimensions.height};
    }
  }
}

// How much of a file's start checking its header reads when the file is not held: a BMP's
// info header's first fields, a PNG's image header, and for a JPEG whatever comes before its
// frame header, which an Exif block may push anywhere in the file.
std::uint64_t headLength(PictureFormat format, std::uint64_t length) {
  switch (format) {
    case PictureFormat::Png: return std::min<std::uint64_t>(length, kPngHeadSize);
    case PictureFormat::Jpeg: return length;
    default: return std::min<std::uint64_t>(length, kBmpFileHeaderSize + kBmpInfoHeaderSize);
  }
}

// Room for a whole file, or the out-of-memory error; `budget` as FileBytes::allocate() takes it.
std::shared_ptr<FileBytes> roomFor(std::uint64_t length, std::shared_ptr<MemoryBudget> budget) {
  static_assert(sizeof(std::size_t) >= sizeof(std::uint64_t), "any file length is a size");
  try {
    return FileBytes::allocate(static_cast<std::size_t>(length), std::move(budget));
  } catch (const std::bad_alloc&) {
    throw Error(std::string(messages::kOutOfMemory));
  }
}

}  // namespace

// content_ holds the whole file, a BMP's 14-byte file header included: decoding needs the file
// header's bfOffBits to find the rows. content() shows only what follows that header.
std::span<const std::uint8_t> Bitmap::content() const {
  if (!content_) return {};
  if (format_ != PictureFormat::Bmp) return content_->bytes();
  return content_->bytes().subspan(kBmpFileHeaderSize);
}

Bitmap Bitmap::loadFromFile(const std::filesystem::path& directory, const std::string& name,
                            const LoadOptions& options) {
  const std::filesystem::path path = directory / name;
  // O_NONBLOCK only keeps a named pipe from blocking the open; it is refused below.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat status {};
  // A directory, a pipe or a device is not a file that can be opened as a picture.
  if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    throw Error(messages::cannotOpenFile(name));
  }

  Bitmap bitmap;
  bitmap.name_ = name;
  if (status.st_size == 0) return bitmap;

  // The file header comes first on its own, so a large file that is no picture is never read
  // whole.
  std::array<std::uint8_t, kBmpFileHeaderSize> fileHeader{};
  if (!readFully(file.get(), fileHeader.data(), fileHeader.size())) {
    throw Error(std::string(messages::kStreamRead));
  }
  bitmap.format_ = checkedFormat(fileHeader);

  const auto length = static_cast<std::uint64_t>(status.st_size);
  const bool held =
      options.loading == Loading::Whole && (!options.budget || options.budget->tryTake(length));
  if (!held) {
    // Read into memory that goes when the checks are done.
    std::vector<std::uint8_t> head(static_cast<std::size_t>(headLength(bitmap.format_, length)));
    std::copy(fileHeader.begin(), fileHeader.end(), head.begin());
    if (!readFully(file.get(), head.data() + kBmpFileHeaderSize,
                   head.size() - kBmpFileHeaderSize)) {
      throw Error(std::string(messages::kStreamRead));
    }
    bitmap.setDimensions(checkedSize(bitmap.format_, head));
    bitmap.file_ = std::make_shared<const FileReference>(path, status);
    return bitmap;
  }

  std::shared_ptr<FileBytes> whole = roomFor(length, options.budget);
  const std::span<std::uint8_t> bytes = whole->bytes();
  std::copy(fileHeader.begin(), fileHeader.end(), bytes.begin());
  if (!readFully(file.get(), bytes.data() + kBmpFileHeaderSize,
                 bytes.size() - kBmpFileHeaderSize)) {
    throw Error(std::string(messages::kStreamRead));
  }
  bitmap.setDimensions(checkedSize(bitmap.format_, bytes));
  bitmap.content_ = std::move(whole);
  return bitmap;
}

Bitmap Bitmap::loadFromBytes(std::span<const std::uint8_t> file, const std::string& name) {
  Bitmap bitmap;
  bitmap.name_ = name;
  if (file.empty()) return bitmap;
  if (file.size() < kBmpFileHeaderSize) throw Error(std::string(messages::kStreamRead));
  bitmap.format_ = checkedFormat(file);
  bitmap.setDimensions(checkedSize(bitmap.format_, file));
  std::shared_ptr<FileBytes> whole = roomFor(file.size(), nullptr);
  std::copy(file.begin(), file.end(), whole->bytes().begin());
  bitmap.content_ = std::move(whole);
  return bitmap;
}

void Bitmap::setDimensions(const PictureSize& dimensions) {
  width_ = dimensions.width;
  height_ = dimensions.height;
}

void Bitmap::decodeInto(DeviceBitmap& out) const {
  ReadBuffer file;
  decodeInto(out, file);
}

void Bitmap::decodeInto(DeviceBitmap& out, ReadBuffer& buffer, RowSelection rows) const {
  // An empty picture has no bytes: the BMP decoder refuses it as it refuses every failure.
  const std::span<const std::uint8_t> file = file_      ? file_->read(buffer, name_)
                                             : content_ ? content_->bytes()
                                                        : std::span<const std::uint8_t>();
  // PNG and JPEG pictures are decoded whole: their rows cannot be picked without decoding
  // those before them.
  switch (format_) {
    case PictureFormat::Png: decodePng(file, name_, out); break;
    case PictureFormat::Jpeg: decodeJpeg(file, name_, out); break;
    default: decodeBmp(file, name_, out, rows); break;
  }
}

bool Bitmap::decodeIndicesInto(DeviceBitmap& out, ReadBuffer& buffer, BmpColourTable& table,
                               RowSelection rows) const {
  if (format_ == PictureFormat::Jpeg || empty()) return false;
  const std::span<const std::uint8_t> file = file_ ? file_->read(buffer, name_) : content_->bytes();
  if (format_ == PictureFormat::Png) return decodePngIndices(file, name_, out, table);
  return decodeBmpIndices(file, name_, out, table, rows);
}

}  // namespace quintorel
