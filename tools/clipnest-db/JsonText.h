// JSON string literals for the tool's --json answers: quotes, backslashes and control
// characters escaped, and every byte that is not part of valid UTF-8 written as \u00XX.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace clipnest_db {

std::string jsonString(std::string_view text);
std::string jsonArray(const std::vector<std::string>& texts);  // of strings

// The length of the valid UTF-8 sequence at the front of `text`, 0 when it is not one.
size_t utf8SequenceLength(std::string_view text);

}  // namespace clipnest_db
