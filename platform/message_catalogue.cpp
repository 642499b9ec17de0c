// The patterns of Quintorel's own messages. The Japanese ones follow the described messages'
// style (half-width katakana); the window shows the same Japanese through its translation
// file, which a test holds to this table.
#include "platform/message_catalogue.h"

#include <array>
#include <cstdlib>

namespace quintorel {

namespace {

// One row of the catalogue: an id with its English and Japanese patterns, both views of string
// literals that live for the whole program.
struct Patterns {
  MessageId id;
  std::string_view english;
  std::string_view japanese;
};

// Rows must stay in the enum's order, starting at DecodeFailed, because messagePattern finds a row
// by the id's value minus one; a new id needs its row at the same place, or the static_assert
// below fails.
constexpr std::array kPatterns{
    Patterns{MessageId::DecodeFailed, "Could not decode picture %1: %2",
             "ﾋﾞｯﾄﾏｯﾌﾟ %1 を読み込めません: %2"},
    Patterns{MessageId::PixelsAreJpeg,
             "its pixels are JPEG data (compression 4), which is not supported",
             "画素がJPEGﾃﾞｰﾀ(圧縮形式 4)で、扱えません"},
    Patterns{MessageId::PixelsArePng,
             "its pixels are PNG data (compression 5), which is not supported",
             "画素がPNGﾃﾞｰﾀ(圧縮形式 5)で、扱えません"},
    Patterns{MessageId::UnsupportedCompression, "unsupported compression %1",
             "圧縮形式 %1 は扱えません"},
    Patterns{MessageId::UnsupportedBitCount, "unsupported bit count %1", "ﾋﾞｯﾄ数 %1 は扱えません"},
    Patterns{MessageId::UnsupportedBitCountWithCompression,
             "unsupported bit count %1 with compression %2",
             "圧縮形式 %2 のﾋﾞｯﾄ数 %1 は扱えません"},
    Patterns{MessageId::UnsupportedTopDownCompression, "unsupported top-down compression %1",
             "上から下への並びの圧縮形式 %1 は扱えません"},
    Patterns{MessageId::InvalidSize, "invalid size %1 x %2", "大きさ %1 x %2 が不正です"},
    Patterns{MessageId::TooLarge, "too large", "大きすぎます"},
    Patterns{MessageId::CutShort, "cut short", "ﾌｧｲﾙが途中で切れています"},
    Patterns{MessageId::EmptyPicture, "empty picture", "ﾌｧｲﾙが空です"},
    Patterns{MessageId::UnsupportedHeaderSize, "unsupported header size %1",
             "ﾍｯﾀﾞｰの大きさ %1 は扱えません"},
    Patterns{MessageId::DecodeOutOfMemory, "out of memory", "ﾒﾓﾘが足りません"},
    Patterns{MessageId::FileChanged, "the file changed after it was added",
             "追加した後にﾌｧｲﾙが変更されました"},
    Patterns{MessageId::CouldNotWriteFile, "Could not write file %1: %2",
             "ﾌｧｲﾙ %1 に書き込めません: %2"},
    Patterns{MessageId::CouldNotCreateFile, "Could not create file %1: %2",
             "ﾌｧｲﾙ %1 を作成できません: %2"},
    Patterns{MessageId::EntryName, "entry %1 (%2)", "%1 番目の構成ﾌｧｲﾙ (%2)"},
    Patterns{MessageId::EntryIsEmpty, "Cannot use %1: the picture is empty",
             "%1 は使えません: ﾋﾞｯﾄﾏｯﾌﾟが空です"},
    Patterns{MessageId::EntryHasOtherSize,
             "Cannot use %1: it is %2 x %3 pixels, but %4 is %5 x %6; every frame must have the "
             "size of the first",
             "%1 は使えません: %2 x %3 ﾋﾟｸｾﾙですが、%4 は %5 x %6 ﾋﾟｸｾﾙです。"
             "すべてのﾌﾚｰﾑは最初のﾌﾚｰﾑと同じ大きさでなければなりません"},
    Patterns{MessageId::CouldNotConvert, "Could not convert %1: %2", "%1 を変換できません: %2"},
    Patterns{MessageId::CouldNotMakeClip, "Could not make the clip: %1",
             "AVIﾌｧｲﾙを作成できません: %1"},
    Patterns{MessageId::CouldNotReadDirectory, "Could not read directory %1: %2",
             "ﾃﾞｨﾚｸﾄﾘ %1 を読み込めません: %2"},
    Patterns{MessageId::CouldNotChangeDirectory, "Could not change to directory %1: %2",
             "ﾃﾞｨﾚｸﾄﾘ %1 に移動できません: %2"},
    Patterns{MessageId::PictureMemoryNotANumber,
             "%1=%2 is not a whole number of mebibytes; using the default",
             "%1=%2 はﾒﾋﾞﾊﾞｲﾄ単位の整数ではありません。既定値を使います"},
    Patterns{MessageId::NotAPngHeader, "not a PNG image header", "PNGのﾍｯﾀﾞｰではありません"},
    Patterns{MessageId::InconsistentPngHeader, "inconsistent image header",
             "PNGのﾍｯﾀﾞｰが画素と合いません"},
    Patterns{MessageId::NotAJpegFrameHeader, "not a JPEG frame header",
             "JPEGのﾌﾚｰﾑﾍｯﾀﾞｰではありません"},
    Patterns{MessageId::InconsistentJpegHeader, "inconsistent frame header",
             "JPEGのﾌﾚｰﾑﾍｯﾀﾞｰが画素と合いません"},
    Patterns{MessageId::KeyColourNotInPalette,
             "The key colour %1 is not in the given palette, so it cannot have an entry of its own",
             "透過色 %1 は指定のﾊﾟﾚｯﾄにないため、透過色の項目を作れません"},
    Patterns{MessageId::PaletteWithoutStaticColours,
             "The given palette does not hold Windows' 20 static colours at entries 0-9 and "
             "246-255",
             "指定のﾊﾟﾚｯﾄの項目 0-9 と 246-255 に Windows の 20 の静的色がありません"},
};

// Built at compile time from the table, so messageIds can hand out a span over storage that never
// goes away, in the same order as the rows.
constexpr auto kIds = [] {
  std::array<MessageId, kPatterns.size()> ids{};
  for (std::size_t i = 0; i < kPatterns.size(); ++i) ids[i] = kPatterns[i].id;
  return ids;
}();

// The table is in the enum's order, each id after Text once.
static_assert([] {
  // Row i must hold the id whose value is i + 1, Text being 0; this checks each row's position.
  for (std::size_t i = 0; i < kPatterns.size(); ++i) {
    if (static_cast<std::size_t>(kPatterns[i].id) != i + 1) return false;
  }
  return true;
}());

}  // namespace

// Text (value 0) and any value past the table give an empty pattern. Otherwise the row is value
// minus one: TooLarge has value 9 and reads kPatterns[8]. Any language other than Japanese gets
// the English pattern.
std::string_view messagePattern(MessageId id, Language language) {
  const auto index = static_cast<std::size_t>(id);
  if (index == 0 || index > kPatterns.size()) return {};
  const Patterns& patterns = kPatterns[index - 1];
  return language == Language::Japanese ? patterns.japanese : patterns.english;
}

// The span stays valid for the life of the program.
std::span<const MessageId> messageIds() { return kIds; }

// Only %1 to %9 are recognised, since a single digit is read: "%10" becomes the first argument
// followed by "0". A %0, a % naming more arguments than given, and a trailing % are copied as they
// stand. Argument text is not scanned again, so a % inside an argument stays. With "invalid size
// %1 x %2" and {"0", "5"}, the result is "invalid size 0 x 5".
std::string fillPattern(std::string_view pattern, const std::vector<std::string>& args) {
  std::string text;
  // The pattern's size is only a starting guess; the appends grow the string as needed.
  text.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Past the end, next is '\0', so a final % is treated as plain text.
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    const std::size_t n = next >= '1' && next <= '9' ? static_cast<std::size_t>(next - '0') : 0;
    if (pattern[i] == '%' && n != 0 && n <= args.size()) {
      text += args[n - 1];
      // Skips the digit just used.
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

// Arguments are made into text first, recursively and in the same language.
// Message::of(DecodeFailed, "a.bmp", Message::of(CutShort)) gives "Could not decode picture a.bmp:
// cut short". A Text message returns its text and ignores any arguments.
std::string messageText(const Message& message, Language language) {
  if (message.id == MessageId::Text) return message.text;
  std::vector<std::string> args;
  args.reserve(message.args.size());
  for (const Message& arg : message.args) args.push_back(messageText(arg, language));
  return fillPattern(messagePattern(message.id, language), args);
}

// The first variable that is set and not empty decides, even when it is not Japanese: LC_ALL=C
// with LANG=ja_JP.UTF-8 gives English. Only the "ja" prefix is tested.
Language languageOfEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      return std::string_view(value).starts_with("ja") ? Language::Japanese : Language::English;
    }
  }
  return Language::English;
}

}  // namespace quintorel
