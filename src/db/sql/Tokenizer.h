// Splits a statement into tokens, one at a time from the front of the remaining text.
// Blanks are bytes below 0x21 and every byte from 0x80 up; operators, brackets, quotes,
// numbers and words follow the dialect's rules. A token the grammar does not want is put
// back and read again by the next rule.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace db::sql {

enum class TokenKind { End, Symbol, Name, Literal, Number, Word };

struct Token {
  TokenKind kind = TokenKind::End;
  // The token as the dialect sees it: a bracketed name without its brackets; a text literal
  // with one quote at each end and doubled quotes inside made single.
  std::string text;

  bool isEnd() const { return kind == TokenKind::End; }
  bool is(std::string_view symbol) const { return kind == TokenKind::Symbol && text == symbol; }
  bool isKeyword(std::string_view keyword) const;  // ignoring case
  // A letter (or byte 0x81..0xFF) first, then letters, digits, space, '#', '_' or 0x81..0xFF.
  bool isIdentifier() const;
  // The text of a literal without its quotes; other tokens as written.
  std::string value() const;
};

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text) {}
  Token next();
  void putBack(Token token) { putBack_.push_back(std::move(token)); }

 private:
  Token read();
  std::string_view text_;
  size_t position_ = 0;
  std::vector<Token> putBack_;
};

}  // namespace db::sql
