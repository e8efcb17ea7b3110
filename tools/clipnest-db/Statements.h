// Cutting the tool's input into statements and dot commands, and telling a statement of the
// dialect from a text that is none.
//
// A statement ends at a ";" outside a quoted text or a bracketed name. Until a line has ended
// with such a ";", the end of a line ends a statement too, unless the statement is left open (a quote, a
// bracket or a parenthesis not closed) or cut short: its line ends with a comma, an operator,
// "." or a word after which it must go on (AND, OR, NOT, IS, LIKE, WHERE, FROM, SET, BY,
// INTO, VALUES, TABLE, ADD, ...), or it has not reached what its kind needs (FROM in a SELECT
// or DELETE, VALUES in an INSERT, SET in an UPDATE, "(" in a CREATE TABLE, ADD in an ALTER
// TABLE). So one statement a line works as it always has, and so do statements spread over
// lines and ended by ";". A line that starts with "." where no statement is under way is a
// dot command, whole (a ";" in it is its own). A byte-order mark at the start is dropped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace clipnest_db {

class StatementReader {
 public:
  // With `bySemicolonOnly`, line ends never end a statement (the text of one argument).
  explicit StatementReader(bool bySemicolonOnly = false) : bySemicolon_(bySemicolonOnly) {}
  // Takes the next line of the input (without its line end) and returns the statements and
  // dot commands it ends, in order.
  std::vector<std::string> addLine(std::string_view line);
  // At the end of the input: the statement left under way, if any.
  std::optional<std::string> finish();
  // Whether a statement has begun and not ended (the prompt then says it goes on).
  bool inStatement() const;
  // Drops the statement under way (Ctrl-C at the prompt).
  void discard();

 private:
  void take(std::string_view text, std::vector<std::string>& ended);
  std::string pending_;
  bool inQuote_ = false, inBracket_ = false;
  bool atStart_ = true;       // nothing read yet: a byte-order mark may come
  bool bySemicolon_;          // a line has ended with ";": line ends no longer end statements
  bool endedBySemicolon_ = false;  // the last text taken but blanks was a ";" that ended one
};

// The statements of one STATEMENT argument: a dot command is the whole argument; otherwise the
// text is cut at each ";" (line ends in it are blanks).
std::vector<std::string> statementsOf(const std::string& argument);

// The first word of a statement as the engine reads it (its blanks skipped), in upper case.
std::string firstWord(std::string_view statement);
// Whether the text starts as a statement of the dialect does: SELECT, INSERT, UPDATE, DELETE,
// COMMIT, ROLLBACK, CREATE TABLE or ALTER TABLE.
bool isStatement(std::string_view statement);

}  // namespace clipnest_db
