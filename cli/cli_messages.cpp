// quintorel-cli's own messages in its two languages.
#include "cli/cli_messages.h"

#include <array>
#include <string_view>

namespace quintorel::cli {

namespace {

// One message's two patterns; kPatterns is indexed by the CliMessageId value, so the entry at
// position n must belong to the enumerator with value n, and a new enumerator needs a pattern at
// the same position and a larger array size.
struct Patterns {
  // The pattern used for every language but Japanese; %1, %2 ... mark where the arguments go.
  std::string_view english;
  // The Japanese pattern, with the same numbered placeholders as its English partner, so one
  // argument list serves both.
  std::string_view japanese;
};

// In the enum's order.
constexpr std::array<Patterns, 21> kPatterns{{
    {"option %1 needs a value", "ｵﾌﾟｼｮﾝ %1 には値が必要です"},
    {"the rate must be a whole number from 1 to 120, not \"%1\"",
     "再生速度は 1 から 120 までの整数で指定してください (\"%1\" は不正です)"},
    {"the output name is empty", "出力ﾌｧｲﾙ名が空です"},
    {"no output file given (-o OUTPUT)", "出力ﾌｧｲﾙが指定されていません (-o OUTPUT)"},
    {"unknown option %1", "ｵﾌﾟｼｮﾝ %1 は不明です"},
    {"the output %1 is a folder; name the clip's file (-o OUTPUT)",
     "出力 %1 はﾌｫﾙﾀﾞです。AVIﾌｧｲﾙ名を指定してください (-o OUTPUT)"},
    {"the order must be \"name\" or \"number\", not \"%1\"",
     "並び順は \"name\" か \"number\" で指定してください (\"%1\" は不正です)"},
    {"warning: in %1 the names hold numbers of different widths, and by name %2 comes before "
     "%3; the frames go in name order (--order number puts them in number order)",
     "警告: %1 のﾌｧｲﾙ名の番号の桁数が揃っていないため、名前順では %2 が %3 より前になります。"
     "名前順で続けます (番号順にするには --order number)"},
    {"the key interval must be a whole number from 1 up, not \"%1\"",
     "ｷｰﾌﾚｰﾑ間隔は 1 以上の整数で指定してください (\"%1\" は不正です)"},
    {"--key-interval needs --rle", "--key-interval には --rle が必要です"},
    {"Stopped by %1: %2 was not written.", "%1 で中止しました: %2 は書き込まれていません。"},
    {"Stopped by %1: %2 was written before the stop came.",
     "%1 で中止しました: %2 は中止の前に書き込まれました。"},
    {"the key colour must be six hexadecimal digits RRGGBB, not \"%1\"",
     "透過色は 16 進数 6 桁 (RRGGBB) で指定してください (\"%1\" は不正です)"},
    {"cannot read the palette %1: %2", "ﾊﾟﾚｯﾄ %1 を読めません: %2"},
    {"the palette %1 is none of a GIMP palette, a JASC or RIFF palette, an Adobe colour table "
     "or a BMP picture of 1, 4 or 8 bits",
     "ﾊﾟﾚｯﾄ %1 は GIMP ﾊﾟﾚｯﾄ、JASC または RIFF ﾊﾟﾚｯﾄ、Adobe ｶﾗｰﾃｰﾌﾞﾙ、1/4/8 ﾋﾞｯﾄの BMP "
     "のいずれでもありません"},
    {"the palette %1 holds no colour", "ﾊﾟﾚｯﾄ %1 には色がありません"},
    {"the palette %1 holds %2 colours; a clip's colour table holds at most 256",
     "ﾊﾟﾚｯﾄ %1 には %2 色あります。AVI のｶﾗｰﾃｰﾌﾞﾙは 256 色までです"},
    {"the palette %1 cannot be read at line %2", "ﾊﾟﾚｯﾄ %1 の %2 行目が読めません"},
    {"the palette %1 is cut short", "ﾊﾟﾚｯﾄ %1 は途中で切れています"},
    {"the key colour %1 is not in the palette %2, so it cannot have an entry of its own",
     "透過色 %1 はﾊﾟﾚｯﾄ %2 にないため、透過色の項目を作れません"},
    {"--system-colours keeps Windows' 20 static colours at entries 0-9 and 246-255, and the "
     "palette %1 does not hold them there",
     "--system-colours は項目 0-9 と 246-255 に Windows の 20 の静的色を置きますが、ﾊﾟﾚｯﾄ %1 "
     "のその位置にはありません"},
}};

}  // namespace

// Only Language::Japanese picks the Japanese pattern; any other language gets the English one. For
// BadRate with args {"0"} in English the result is: the rate must be a whole number from 1 to 120,
// not "0".
std::string cliMessage(CliMessageId id, const std::vector<std::string>& args, Language language) {
  const Patterns& patterns = kPatterns[static_cast<std::size_t>(id)];
  return fillPattern(language == Language::Japanese ? patterns.japanese : patterns.english, args);
}

// Asks languageOfEnvironment() on every call; the empty default for args lets a message without
// placeholders be asked for as cliMessage(id).
std::string cliMessage(CliMessageId id, const std::vector<std::string>& args) {
  return cliMessage(id, args, languageOfEnvironment());
}

}  // namespace quintorel::cli
