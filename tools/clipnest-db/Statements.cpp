// Cutting input into statements; see Statements.h.
#include "Statements.h"

#include <algorithm>
#include <cctype>

namespace clipnest_db {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Blanks as the engine reads them: bytes below 0x21 and from 0x80 up.
bool blank(char c) { return uint8_t(c) < 0x21 || uint8_t(c) >= 0x80; }
bool sign(char c) { return std::string_view("(),.=<>").find(c) != std::string_view::npos; }

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::toupper(uint8_t(c)));
  return out;
}

std::string trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

struct Token {
  enum class Kind { Word, Quoted, Sign } kind;
  std::string text;  // a word in upper case
};

// The tokens of a statement as the engine cuts them, and what it leaves open.
struct Tokens {
  std::vector<Token> tokens;
  bool open = false;  // a quote or bracket not closed, or more "(" than ")"
};

Tokens tokensOf(std::string_view text) {
  Tokens out;
  int depth = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (blank(c)) {
      ++i;
    } else if (c == '\'' || c == '[') {
      const size_t end = text.find(c == '\'' ? '\'' : ']', i + 1);
      if (end == std::string_view::npos) {
        out.open = true;
        break;
      }
      out.tokens.push_back({Token::Kind::Quoted, {}});
      i = end + 1;
    } else if (sign(c)) {
      depth += c == '(' ? 1 : c == ')' ? -1 : 0;
      out.tokens.push_back({Token::Kind::Sign, std::string(1, c)});
      ++i;
    } else {
      const size_t start = i;
      while (i < text.size() && !blank(text[i]) && !sign(text[i]) && text[i] != '\'' && text[i] != '[') ++i;
      out.tokens.push_back({Token::Kind::Word, upper(text.substr(start, i - start))});
    }
  }
  out.open = out.open || depth > 0;
  return out;
}

bool has(const Tokens& t, std::string_view word) {
  return std::any_of(t.tokens.begin(), t.tokens.end(),
                     [&](const Token& token) { return token.kind == Token::Kind::Word && token.text == word; });
}

bool wordAt(const Tokens& t, size_t index, std::string_view word) {
  return index < t.tokens.size() && t.tokens[index].kind == Token::Kind::Word && t.tokens[index].text == word;
}

// Whether a statement whose line ended must still go on (see Statements.h).
bool goesOn(std::string_view statement) {
  const Tokens t = tokensOf(statement);
  if (t.open) return true;
  if (t.tokens.empty()) return false;
  const Token& last = t.tokens.back();
  if (last.kind == Token::Kind::Sign && last.text != ")") return true;
  static const std::string_view kGoOnAfter[] = {"AND",  "OR",   "NOT",    "IS",     "LIKE",   "WHERE", "FROM",
                                                "SET",  "BY",   "ORDER",  "GROUP",  "INTO",   "VALUES", "TABLE",
                                                "ADD",  "SELECT", "INSERT", "UPDATE", "DELETE", "CREATE", "ALTER",
                                                "PRIMARY", "KEY"};
  if (last.kind == Token::Kind::Word &&
      std::find(std::begin(kGoOnAfter), std::end(kGoOnAfter), last.text) != std::end(kGoOnAfter))
    return true;
  const std::string& kind = t.tokens.front().text;
  if (kind == "SELECT" || kind == "DELETE") return !has(t, "FROM");
  if (kind == "INSERT") return !has(t, "VALUES");
  if (kind == "UPDATE") return !has(t, "SET");
  if (kind == "CREATE" && wordAt(t, 1, "TABLE"))
    return std::none_of(t.tokens.begin(), t.tokens.end(), [](const Token& token) { return token.text == "("; });
  if (kind == "ALTER" && wordAt(t, 1, "TABLE")) return !has(t, "ADD");
  return false;
}

void endStatement(std::string& pending, std::vector<std::string>& ended) {
  std::string statement = trimmed(pending);
  pending.clear();
  if (!statement.empty()) ended.push_back(std::move(statement));
}

}  // namespace

void StatementReader::take(std::string_view text, std::vector<std::string>& ended) {
  for (const char c : text) {
    if (inQuote_) {
      inQuote_ = c != '\'';
    } else if (inBracket_) {
      inBracket_ = c != ']';
    } else if (c == ';') {
      endedBySemicolon_ = true;
      endStatement(pending_, ended);
      continue;
    } else {
      inQuote_ = c == '\'';
      inBracket_ = c == '[';
    }
    pending_ += c;
    endedBySemicolon_ = endedBySemicolon_ && blank(c);
  }
}

std::vector<std::string> StatementReader::addLine(std::string_view line) {
  if (atStart_ && line.substr(0, kByteOrderMark.size()) == kByteOrderMark) line.remove_prefix(kByteOrderMark.size());
  atStart_ = false;
  std::vector<std::string> ended;
  if (!inStatement() && trimmed(line).rfind('.', 0) == 0) {
    ended.push_back(trimmed(line));
    return ended;
  }
  endedBySemicolon_ = false;
  take(line, ended);
  bySemicolon_ = bySemicolon_ || endedBySemicolon_;
  if (!bySemicolon_ && !goesOn(pending_)) {
    endStatement(pending_, ended);
  } else if (inStatement()) {
    pending_ += '\n';
  }
  return ended;
}

std::optional<std::string> StatementReader::finish() {
  std::vector<std::string> ended;
  endStatement(pending_, ended);
  inQuote_ = inBracket_ = false;
  if (ended.empty()) return std::nullopt;
  return ended.front();
}

bool StatementReader::inStatement() const { return !trimmed(pending_).empty() || inQuote_ || inBracket_; }

void StatementReader::discard() {
  pending_.clear();
  inQuote_ = inBracket_ = false;
}

std::vector<std::string> statementsOf(const std::string& argument) {
  std::string_view text = argument;
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  if (trimmed(text).rfind('.', 0) == 0) return {trimmed(text)};
  StatementReader reader(true);
  std::vector<std::string> statements = reader.addLine(text);
  if (auto rest = reader.finish()) statements.push_back(std::move(*rest));
  return statements;
}

std::string firstWord(std::string_view statement) {
  const Tokens t = tokensOf(statement);
  return t.tokens.empty() || t.tokens.front().kind != Token::Kind::Word ? std::string() : t.tokens.front().text;
}

bool isStatement(std::string_view statement) {
  const Tokens t = tokensOf(statement);
  static const std::string_view kFirstWords[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "COMMIT", "ROLLBACK"};
  if (t.tokens.empty() || t.tokens.front().kind != Token::Kind::Word) return false;
  const std::string& first = t.tokens.front().text;
  if (first == "CREATE" || first == "ALTER") return wordAt(t, 1, "TABLE");
  return std::find(std::begin(kFirstWords), std::end(kFirstWords), first) != std::end(kFirstWords);
}

}  // namespace clipnest_db
