// LIKE patterns: "%" matches any run of bytes (none included), "_" exactly one byte, every
// other byte itself; the pattern must cover the whole text. Byte-exact, case counts.
#pragma once

#include <string_view>

namespace db::sql {

bool likeMatches(std::string_view text, std::string_view pattern);

}  // namespace db::sql
