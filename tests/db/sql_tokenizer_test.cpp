// The tokenizer: blanks, operators, bracketed names, text literals, numbers and words.
#include <gtest/gtest.h>

#include "db/sql/Tokenizer.h"

namespace db::sql {
namespace {

// Drives the tokenizer over short texts and compares what comes back, first as plain lists of
// token texts and then token by token for kind, keyword and identifier. The list form asks for
// tokens until the end token, which is left out, so blank input gives an empty list.
std::vector<std::string> tokensOf(std::string_view text) {
  Tokenizer tokenizer(text);
  std::vector<std::string> tokens;
  for (Token token = tokenizer.next(); !token.isEnd(); token = tokenizer.next()) tokens.push_back(token.text);
  return tokens;
}

TEST(SqlTokenizer, SplitsByTheDialectsRules) {
  struct Case {
    std::string text;
    std::vector<std::string> tokens;
  };
  // A few rules show in the expected lists: brackets are dropped but outer quotes stay, a doubled
  // quote becomes one, and an unclosed bracket or quote runs to the end of the text. A minus
  // touching a digit joins the number, while one inside a word stays in the word.
  const Case cases[] = {
      {"Select id from allpagestore where id >0", {"Select", "id", "from", "allpagestore", "where", "id", ">", "0"}},
      {"a<=b<>c<d>=e>f=g", {"a", "<=", "b", "<>", "c", "<", "d", ">=", "e", ">", "f", "=", "g"}},
      {"t.*,(x)", {"t", ".", "*", ",", "(", "x", ")"}},
      {"[my col] [open", {"my col", "open"}},
      {"'it''s' 'open", {"'it's'", "'open'"}},
      {"1.2.3 - -5 12ab", {"1.2.3", "-", "-5", "12", "ab"}},
      {"a-b\tc\x85" "d\x01" "e", {"a-b", "c", "d", "e"}},
      {"  \r\n ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(tokensOf(c.text), c.tokens) << c.text;
}

TEST(SqlTokenizer, KindsKeywordsAndIdentifiers) {
  Tokenizer tokenizer("sElEcT 'FROM' [2x] a_b#1 \xC3\xA9");
  Token select = tokenizer.next();
  EXPECT_TRUE(select.isKeyword("SELECT"));
  Token literal = tokenizer.next();
  EXPECT_EQ(literal.kind, TokenKind::Literal);
  EXPECT_FALSE(literal.isKeyword("FROM"));
  // value() drops the quotes that text keeps.
  EXPECT_EQ(literal.value(), "FROM");
  EXPECT_FALSE(tokenizer.next().isIdentifier());  // a digit first
  EXPECT_TRUE(tokenizer.next().isIdentifier());
  EXPECT_TRUE(tokenizer.next().isEnd());  // bytes from 0x80 up are blanks outside brackets

  Tokenizer bracketed("[\xC3\xA9t\xC3\xA9 x]");
  EXPECT_TRUE(bracketed.next().isIdentifier());
}

TEST(SqlTokenizer, PutBackTokenIsReadAgain) {
  Tokenizer tokenizer("[a b] c");
  Token first = tokenizer.next();
  tokenizer.putBack(first);
  EXPECT_EQ(tokenizer.next().text, "a b");
  EXPECT_EQ(tokenizer.next().text, "c");
}

}  // namespace
}  // namespace db::sql
