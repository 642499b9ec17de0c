// The order by number: the comparison, the first pair that name order puts the other way,
// and the composition list sorted by it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "composition/entry_list.h"
#include "composition/number_order.h"
#include "composition/whole_list.h"
#include "tests/support/composition_checks.h"

namespace quintorel {
namespace {

using test::names;

// One sortByNumber case: the names in, and the order they must end in.
struct Sorting {
  const char* name;
  std::vector<std::string> input;
  std::vector<std::string> sorted;
};

class NumberOrder : public testing::TestWithParam<Sorting> {};

// sortByNumber reorders the vector in place.
TEST_P(NumberOrder, SortsAsNumbered) {
  std::vector<std::string> names = GetParam().input;
  sortByNumber(names);
  EXPECT_EQ(names, GetParam().sorted);
}

// Digit runs compare by value, so "pan2" sorts before "pan10" and "f0008" before "f9". Equal
// values fall back to bytes, and '0' < '1' puts "f001" before "f1". A later run decides when
// earlier runs tie. Letters compare without case, a name that is a prefix of another comes first,
// and a longer digit run sorts after a shorter one.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberOrder,
    testing::Values(Sorting{"widths",
                            {"pan10.bmp", "pan100.bmp", "pan2.bmp", "pan1.bmp"},
                            {"pan1.bmp", "pan2.bmp", "pan10.bmp", "pan100.bmp"}},
                    Sorting{"leading_zeros_by_value",
                            {"f010.bmp", "f9.bmp", "f0008.bmp"},
                            {"f0008.bmp", "f9.bmp", "f010.bmp"}},
                    Sorting{"equal_values_by_bytes",
                            {"f1.bmp", "f01.bmp", "f001.bmp"},
                            {"f001.bmp", "f01.bmp", "f1.bmp"}},
                    Sorting{"several_runs",
                            {"s2-10.bmp", "s10-1.bmp", "s2-9.bmp"},
                            {"s2-9.bmp", "s2-10.bmp", "s10-1.bmp"}},
                    Sorting{"letter_case_ignored",
                            {"B2.bmp", "a10.bmp", "A3.bmp"},
                            {"A3.bmp", "a10.bmp", "B2.bmp"}},
                    Sorting{"prefix_first", {"pan1x.bmp", "pan1"}, {"pan1", "pan1x.bmp"}},
                    // Longer than any integer type: compared as digits, never converted.
                    Sorting{"huge_numbers",
                            {"n123456789012345678901234567890", "n99999999999999999999999999999"},
                            {"n99999999999999999999999999999", "n123456789012345678901234567890"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Walks the list in the order given and returns the first neighbouring pair that number order
// would swap. "pan109" then "pan11" is that pair, since 109 > 11; the earlier pairs such as
// "pan10", "pan100" already agree. Zero-padded names, names without digits and an empty list
// return nullopt.
TEST(NumberOrder, FirstOutOfOrderIsTheFirstPairNameOrderPutsTheOtherWay) {
  using Pair = std::pair<std::string, std::string>;
  EXPECT_EQ(firstOutOfNumberOrder({"pan1", "pan10", "pan100", "pan109", "pan11", "pan2"}),
            (Pair{"pan109", "pan11"}));
  EXPECT_EQ(firstOutOfNumberOrder({"a.bmp", "b.bmp"}), std::nullopt);
  EXPECT_EQ(firstOutOfNumberOrder({"f01", "f02", "f10"}), std::nullopt);
  EXPECT_EQ(firstOutOfNumberOrder({}), std::nullopt);
}

// The two "pan2" entries keep their order, and the selection follows its entry. The first "pan2"
// was at index 1 and is still at 1. "x" has no digits and ends up last. The status line reports
// the count of 5.
TEST(WholeList, SortsEntriesByNumberKeepingTheSelectionAndTheOrderOfEqualNames) {
  EntryList list;
  for (const char* name : {"pan10", "pan2", "x", "pan1", "pan2"}) list.append(name, Bitmap());
  list.select(1);  // the first "pan2"
  test::RecordingStatus status;
  sortEntriesByNumber(list, status);
  EXPECT_EQ(names(list), (std::vector<std::string>{"pan1", "pan2", "pan2", "pan10", "x"}));
  EXPECT_EQ(list.itemIndex(), 1);
  EXPECT_EQ(status.text, "フレーム数5");
}

// Removing everything leaves itemIndex() at -1, which means nothing is selected, and the status
// reports 0. A second call on the empty list changes nothing.
TEST(WholeList, RemoveAllEmptiesTheList) {
  EntryList list;
  for (const char* name : {"a", "b", "c"}) list.append(name, Bitmap());
  list.select(2);
  test::RecordingStatus status;
  removeAll(list, status);
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.itemIndex(), -1);
  EXPECT_EQ(status.text, "フレーム数0");
  removeAll(list, status);  // an empty list stays empty
  EXPECT_EQ(status.text, "フレーム数0");
}

}  // namespace
}  // namespace quintorel
