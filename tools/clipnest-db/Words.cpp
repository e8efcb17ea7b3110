// Splitting arguments into words; see Words.h.
#include "Words.h"

namespace clipnest_db {

// Quoted and bare pieces that touch form one word: a"b c"d gives ab cd, and "" alone gives an
// empty word. Blank text gives an empty list.
std::optional<std::vector<std::string>> splitWords(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (true) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size()) return words;
    std::string word;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
      const char quote = text[i];
      if (quote != '"' && quote != '\'') {
        word += text[i++];
        continue;
      }
      // Only the same kind of quote closes the group, so "it's" keeps its apostrophe.
      const size_t end = text.find(quote, i + 1);
      if (end == std::string::npos) return std::nullopt;
      word += text.substr(i + 1, end - i - 1);
      i = end + 1;
    }
    words.push_back(word);
  }
}

}  // namespace clipnest_db
