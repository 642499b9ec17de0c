// The bitmap object: the whole content of a BMP, PNG or JPEG file as read when it was loaded,
// turned into pixels only when it is drawn or converted; or the checked file itself, read again
// whenever the picture is wanted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/bmp_decoder.h"
#include "platform/device_bitmap.h"
#include "platform/file_bytes.h"
#include "platform/file_reference.h"
#include "platform/memory_budget.h"
#include "platform/picture_format.h"

namespace quintorel {

// Whether loading keeps the file's whole content, or only checks the file and names it.
enum class Loading {
  // The picture stays as it was read, whatever becomes of the file.
  Whole,
  // Memory holds no picture: each decoding reads the file again, and refuses it if it has
  // changed since it was checked. Costs a read per decoding and a file that stays put.
  OnUse,
};

struct LoadOptions {
  // Implicit, so that a Loading alone says how to load.
  LoadOptions(Loading how = Loading::Whole, std::shared_ptr<MemoryBudget> within = nullptr)
      : loading(how), budget(std::move(within)) {}

  Loading loading;
  // With Loading::Whole: the content is held only when the file fits in what this budget has
  // left, and the picture is loaded on use otherwise. Held content gives its share back when
  // the last copy of the picture goes.
  std::shared_ptr<MemoryBudget> budget;
};

class Bitmap {
 public:
  // An empty picture, 0 x 0 pixels, as a zero-length file yields.
  Bitmap() = default;

  // Loads the file `name` in `directory`. Accepts an empty file, one that starts with "BM"
  // and has an info header of 12, 40, 108 or 124 bytes, a PNG file whose image header states a
  // size and a colour type and depth PNG allows, and a JPEG file with a frame header of 8-bit
  // samples before its first scan, whatever the name; other files throw Error with the system's
  // message ("ﾌｧｲﾙ %s は開けません" naming `name`, "ｽﾄﾘｰﾑからの読み込みｴﾗｰ",
  // "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です"). The file is read once and closed on every way out; with
  // Loading::OnUse only its headers are read now.
  static Bitmap loadFromFile(const std::filesystem::path& directory, const std::string& name,
                             const LoadOptions& options = {});

  // The same checks on a whole file's bytes already in memory; `name` is used in messages.
  static Bitmap loadFromBytes(std::span<const std::uint8_t> file, const std::string& name);

  // Copies share the content: a copy costs no pixels.
  Bitmap(const Bitmap&) = default;
  Bitmap& operator=(const Bitmap&) = default;
  Bitmap(Bitmap&&) noexcept = default;
  Bitmap& operator=(Bitmap&&) noexcept = default;

  // True for the picture of a zero-length file.
  bool empty() const { return !content_ && !file_; }
  // True when the picture names its file instead of holding its content.
  bool loadedOnUse() const { return file_ != nullptr; }
  // What the content holds, told by its first bytes.
  PictureFormat format() const { return format_; }
  // The name given when loading, for messages.
  const std::string& name() const { return name_; }
  // Bytes of a BMP file behind the 14-byte file header, of a PNG or JPEG file all of them; empty
  // for an empty picture and for one loaded on use.
  std::span<const std::uint8_t> content() const;

  // Width and height (height made positive) as the header states them, without decoding; a
  // JPEG's turned as its EXIF orientation says. 0 x 0 for an empty picture.
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }

  // Decodes the content into `out` (its storage is reused). Throws Error naming the file when
  // the picture is empty, cut short, of an unsupported format or too large to decode, and for
  // a picture loaded on use when its file cannot be opened or has changed. Never reads outside
  // the content. Pictures loaded on use may be decoded on several threads at once. A picture
  // loaded on use is read into fresh memory for this one call.
  void decodeInto(DeviceBitmap& out) const;
  // The same, a picture loaded on use being read into `buffer`, which the caller keeps for the
  // next picture: fresh memory for every frame would cost more than reading it. Only the rows
  // of `rows` need be filled (see decodeBmp()); a PNG or JPEG picture is decoded whole.
  void decodeInto(DeviceBitmap& out, ReadBuffer& buffer, RowSelection rows = {}) const;
  // For an indexed picture (a BMP of 1, 4 or 8 bits per pixel, a PNG of colour type 3): decodes
  // each pixel's index in its colour table into `out` and the table into `table`, as
  // decodeBmpIndices() does. Returns false, decoding nothing, for any other picture.
  [[nodiscard]] bool decodeIndicesInto(DeviceBitmap& out, ReadBuffer& buffer, BmpColourTable& table,
                                       RowSelection rows = {}) const;

 private:
  void setDimensions(const PictureSize& dimensions);

  std::shared_ptr<const FileBytes> content_;   // the whole file, shared by copies
  std::shared_ptr<const FileReference> file_;  // instead, the file loaded on use
  std::string name_;
  PictureFormat format_ = PictureFormat::Bmp;  // told by the content, whatever the name
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
};

}  // namespace quintorel
