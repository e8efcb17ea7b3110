// The statement tokenizer; see Tokenizer.h.
#include "db/sql/Tokenizer.h"

#include "db/sql/TextCompare.h"

namespace db::sql {

namespace {

bool isBlank(char c) { return uint8_t(c) < 0x21 || uint8_t(c) >= 0x80; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Quotes, '[' and '-' are not in this list, so inside a word they are ordinary characters: a-5 is
// one word.
bool endsWord(char c) {
  return isBlank(c) || c == '(' || c == ')' || c == ',' || c == '<' || c == '>' || c == '=' || c == '.';
}
bool isLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool Token::isKeyword(std::string_view keyword) const {
  return kind != TokenKind::End && kind != TokenKind::Literal && equalsIgnoringCase(text, keyword);
}

bool Token::isIdentifier() const {
  if (text.empty()) return false;
  uint8_t first = uint8_t(text[0]);
  // Bytes from 0x81 up and spaces can reach an accepted token through a bracketed name, since
  // read() ends a word at either.
  if (!isLetter(first) && first < 0x81) return false;
  for (char c : text) {
    uint8_t b = uint8_t(c);
    if (!isLetter(b) && !isDigit(c) && c != ' ' && c != '#' && c != '_' && b < 0x81) return false;
  }
  return true;
}

std::string Token::value() const {
  // read() puts a quote at both ends even when the statement stops inside the literal, so there
  // are two characters to drop.
  if (kind == TokenKind::Literal) return text.substr(1, text.size() - 2);
  return text;
}

Token Tokenizer::next() {
  // The token put back last comes out first, so a caller returning two tokens must put back the
  // later one first.
  if (!putBack_.empty()) {
    Token token = std::move(putBack_.back());
    putBack_.pop_back();
    return token;
  }
  return read();
}

Token Tokenizer::read() {
  while (position_ < text_.size() && isBlank(text_[position_])) ++position_;
  // The position stays at the end, so further reads give End again.
  if (position_ >= text_.size()) return {};
  size_t start = position_;
  char c = text_[position_++];
  // Consumes the next character only when it is the wanted one.
  auto peek = [&](char wanted) {
    if (position_ < text_.size() && text_[position_] == wanted) {
      ++position_;
      return true;
    }
    return false;
  };
  switch (c) {
    case '<':
      // The two-character operators are tried first; otherwise <= would come out as < and =.
      if (peek('=')) return {TokenKind::Symbol, "<="};
      if (peek('>')) return {TokenKind::Symbol, "<>"};
      return {TokenKind::Symbol, "<"};
    case '>':
      if (peek('=')) return {TokenKind::Symbol, ">="};
      return {TokenKind::Symbol, ">"};
    case '(': case ')': case ',': case '.': case '=':
      return {TokenKind::Symbol, std::string(1, c)};
    case '[': {
      // Everything up to the first ']' belongs to the name, blanks included. Without a ']' the
      // name takes the rest of the statement.
      size_t close = text_.find(']', position_);
      size_t end = close == std::string_view::npos ? text_.size() : close;
      std::string name(text_.substr(position_, end - position_));
      position_ = close == std::string_view::npos ? end : close + 1;
      return {TokenKind::Name, std::move(name)};
    }
    case '\'': {
      std::string literal = "'";
      while (position_ < text_.size()) {
        char d = text_[position_++];
        if (d != '\'') {
          // A quote followed by another stands for one quote and the literal goes on; a single one
          // ends it. So 'it''s' is stored as 'it's', outer quotes included.
          literal.push_back(d);
        } else if (peek('\'')) {
          literal.push_back('\'');
        } else {
          break;
        }
      }
      literal.push_back('\'');
      return {TokenKind::Literal, std::move(literal)};
    }
    default:
      break;
  }
  // A minus sign starts a number, so 5-3 gives 5 and -3. Digits and points are taken without
  // checking their form: 1.2.3 is one token.
  if (isDigit(c) || c == '-') {
    while (position_ < text_.size() && (isDigit(text_[position_]) || text_[position_] == '.')) ++position_;
    return {TokenKind::Number, std::string(text_.substr(start, position_ - start))};
  }
  while (position_ < text_.size() && !endsWord(text_[position_])) ++position_;
  return {TokenKind::Word, std::string(text_.substr(start, position_ - start))};
}

}  // namespace db::sql
