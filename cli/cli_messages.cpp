// quintorel-cli's own messages in its two languages.
#include "cli/cli_messages.h"

#include <array>
#include <string_view>

namespace quintorel::cli {

namespace {

struct Patterns {
  std::string_view english;
  std::string_view japanese;
};

// In the enum's order.
constexpr std::array<Patterns, 12> kPatterns{{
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
}};

}  // namespace

std::string cliMessage(CliMessageId id, const std::vector<std::string>& args, Language language) {
  const Patterns& patterns = kPatterns[static_cast<std::size_t>(id)];
  return fillPattern(language == Language::Japanese ? patterns.japanese : patterns.english, args);
}

std::string cliMessage(CliMessageId id, const std::vector<std::string>& args) {
  return cliMessage(id, args, languageOfEnvironment());
}

}  // namespace quintorel::cli
