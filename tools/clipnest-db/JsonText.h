// JSON string literals for the tool's --json answers: quotes, backslashes and control
// characters escaped, and every byte that is not part of valid UTF-8 written as \u00XX: the
// character the record window and the exports read it as (recordmodel/StoredText.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace clipnest_db {

std::string jsonString(std::string_view text);
std::string jsonArray(const std::vector<std::string>& texts);  // of strings

}  // namespace clipnest_db
