// The words of a dot command's arguments: blanks separate them, and double or single quotes
// group a word that holds blanks (".import "my notes" old.txt"). No other escapes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace clipnest_db {

// Nil when a quote is left open.
std::optional<std::vector<std::string>> splitWords(const std::string& text);

}  // namespace clipnest_db
