// Byte-table comparisons of texts: ignoring case through the upper-case table (names,
// keywords, conditions) and ordering through the collation table (sorting).
#pragma once

#include <string_view>

namespace db::sql {

// True when both texts have the same length and the same bytes once upper-cased.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// Orders two texts by their upper-cased bytes as unsigned values; a zero byte ends a text
// and a text that is a prefix of the other is the smaller. Returns <0, 0 or >0.
int compareIgnoringCase(std::string_view a, std::string_view b);

// Orders two texts byte by byte through the collation table, a prefix being the smaller.
int compareCollated(std::string_view a, std::string_view b);

}  // namespace db::sql
