// The order by number: file names compared with each run of digits taken as the number it
// writes, so that frames numbered without leading zeros come in the order they were numbered.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quintorel {

// "pan2" before "pan10". Runs of digits compare by value ("007" as 7), the rest character by
// character with ASCII letter case ignored, as the order by name does; names equal so far are
// ordered by their bytes, so the order is the same on every run.
[[nodiscard]] bool numberOrderLess(std::string_view a, std::string_view b);

// `names` sorted by number, equal names keeping their places.
void sortByNumber(std::vector<std::string>& names);

// For names in the order by name: the first two next to each other that the order by number
// puts the other way round (pan109 before pan11), or nothing when both orders agree.
[[nodiscard]] std::optional<std::pair<std::string, std::string>> firstOutOfNumberOrder(
    const std::vector<std::string>& names);

}  // namespace quintorel
