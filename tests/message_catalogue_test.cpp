// Quintorel's own messages: the patterns of both languages, arguments put in place, and the
// error that carries a message.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/message_catalogue.h"

namespace quintorel {
namespace {

// Gathers the digit after each '%' that is 1 to 9. For example, "%2 then %1" gives {'1','2'},
// while "%0" and a '%' at the end add nothing. Because the result is a set, two patterns match
// even when they place their arguments in different orders.
std::set<char> placeholders(std::string_view pattern) {
  std::set<char> found;
  // Stopping at i + 1 < size keeps the look at pattern[i + 1] in range. An empty or one-character
  // pattern yields an empty set.
  for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
    if (pattern[i] == '%' && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
      found.insert(pattern[i + 1]);
    }
  }
  return found;
}

// A translation that lost a placeholder would drop a file name or a reason without a word.
TEST(MessageCatalogue, EveryIdHasBothPatternsWithTheSameArguments) {
  // Checks every listed id for non-empty and differing English and Japanese patterns with the same
  // placeholders. A Japanese failure prints the English pattern so the id can be found.
  for (const MessageId id : messageIds()) {
    const std::string_view english = messagePattern(id, Language::English);
    const std::string_view japanese = messagePattern(id, Language::Japanese);
    EXPECT_FALSE(english.empty()) << static_cast<int>(id);
    EXPECT_FALSE(japanese.empty()) << english;
    EXPECT_NE(english, japanese);
    EXPECT_EQ(placeholders(english), placeholders(japanese)) << english;
  }
  // MessageId::Text has no English pattern, so the loop above would fail if messageIds() listed
  // it. A message made from a plain string (the Error at the end of the next test) shows that
  // string as it stands.
  EXPECT_TRUE(messagePattern(MessageId::Text, Language::English).empty());
}

// One fillPattern case: its name in test names, the pattern, the arguments in order, and the text
// expected.
struct Filling {
  const char* name;
  const char* pattern;
  std::vector<std::string> args;
  const char* text;
};

class FillPattern : public testing::TestWithParam<Filling> {};

// The cases show a single pass: an argument reading "%2" is not filled again. A placeholder past
// the last argument, "%0", and a trailing '%' all stay as written.
TEST_P(FillPattern, PutsEachArgumentInItsPlaceOnce) {
  EXPECT_EQ(fillPattern(GetParam().pattern, GetParam().args), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FillPattern,
    testing::Values(Filling{"in_order", "%1: %2", {"a", "b"}, "a: b"},
                    Filling{"reordered", "%2 then %1", {"a", "b"}, "b then a"},
                    Filling{"argument_looking_like_a_placeholder", "%1 %2", {"%2", "x"}, "%2 x"},
                    Filling{"missing_argument_kept", "%1 %3", {"a"}, "a %3"},
                    Filling{"percent_at_the_end", "100%", {}, "100%"},
                    Filling{"percent_zero", "%0 %1", {"a"}, "%0 a"}),
    [](const auto& info) { return std::string(info.param.name); });

// The DecodeFailed message takes the file name and a nested CutShort message as its reason, and
// each language renders the reason in its own words. An Error built from a Message has English
// what() text and an empty file().
TEST(MessageText, NestsAReasonInEitherLanguage) {
  const Message message =
      Message::of(MessageId::DecodeFailed, "x.bmp", Message::of(MessageId::CutShort));
  EXPECT_EQ(messageText(message, Language::English), "Could not decode picture x.bmp: cut short");
  EXPECT_EQ(messageText(message, Language::Japanese),
            "ﾋﾞｯﾄﾏｯﾌﾟ x.bmp を読み込めません: ﾌｧｲﾙが途中で切れています");
  const Error error(message);
  EXPECT_STREQ(error.what(), "Could not decode picture x.bmp: cut short");
  EXPECT_TRUE(error.file().empty());
  const Error described(std::string("ﾒﾓﾘが足りません"));
  EXPECT_EQ(messageText(described.message(), Language::English), "ﾒﾓﾘが足りません");
}

}  // namespace
}  // namespace quintorel
