// CREATE TABLE and ALTER TABLE … ADD: column definitions, types and the primary key list.
// A row's column ids are single bytes, so a table holds at most 256 columns.
#include <algorithm>

#include "db/pagestore/Format.h"
#include "db/sql/Errors.h"
#include "db/sql/Parser.h"
#include "db/sql/TextCompare.h"

namespace db::sql {

namespace type = format::type;

namespace {

// Column ids are single bytes, so 256 columns use every id from 0 to 255.
constexpr size_t kMaxColumns = 256;

// An empty text counts as not being digits, so a length that is missing is refused in the same way
// as one that is misspelt.
bool allDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Returning ok without touching `out` means "not a statement handled here": parseExecutable has
// already set it to std::monostate, so CREATE followed by any word but TABLE ends as that. The
// finished tree is moved into `out` only at the end, so a definition that fails halfway leaves
// nothing behind.
Status Parser::parseCreateTable(Statement& out) {
  if (!tokens_.next().isKeyword("TABLE")) return Status::ok();
  CreateTableStatement create;
  create.table = tokens_.next().text;
  if (!tokens_.next().is("(")) return expecting("Expecting '('");
  const Status noColumns = Status::error(err::kUnknown, "CREATE TABLE requires at least one column defined");
  while (true) {
    Token name = tokens_.next();
    // This is tested before the word is taken as a column name. The key clause ends the
    // definition: the loop is left after it, so columns have to come first, and every column the
    // key may name is already in `create.columns`.
    if (name.isKeyword("PRIMARY")) {
      if (create.columns.empty()) return noColumns;
      DB_RETURN_IF_ERROR(parsePrimaryKey(create));
      break;
    }
    if (create.columns.empty() && (name.is(")") || name.isEnd())) return noColumns;
    // The check stands before the column is parsed, so the 256th is accepted and the 257th
    // refused. A PRIMARY KEY clause after 256 columns still passes, because it is recognised
    // above.
    if (create.columns.size() == kMaxColumns) return invalid("Too many columns");
    ColumnDefinition column;
    column.name = name.text;
    DB_RETURN_IF_ERROR(parseColumnType(column.type, true));
    Token separator;
    // parseNotNull always hands back the token after the column, whether or not NOT NULL was
    // there, so the separator must not be read again here.
    DB_RETURN_IF_ERROR(parseNotNull(separator, column.notNull));
    create.columns.push_back(std::move(column));
    if (separator.is(")")) break;
    if (!separator.is(",")) return expecting("Expecting ',' or ')'");
  }
  out = std::move(create);
  return Status::ok();
}

// Called with PRIMARY already read. The key is kept as indexes into `table.columns`, in the order
// the key lists them and not the order of definition: with columns A, B, C, the clause KEY (C, a)
// gives {2, 0}.
Status Parser::parsePrimaryKey(CreateTableStatement& table) {
  if (!tokens_.next().isKeyword("KEY")) return expecting("Expecting 'KEY'");
  if (!tokens_.next().is("(")) return expecting("Expecting '('");
  while (true) {
    Token name = tokens_.next();
    if (!name.isIdentifier()) return invalid("Invalid column name");
    auto column = std::find_if(table.columns.begin(), table.columns.end(),
                               [&](const ColumnDefinition& c) { return equalsIgnoringCase(c.name, name.text); });
    // For an unknown name the index equals `columns.size()`, which is never stored in the key. The
    // search for a repeat is therefore harmless, and the test below refuses both cases with one
    // message.
    size_t index = size_t(column - table.columns.begin());
    bool repeated = std::find(table.primaryKey.begin(), table.primaryKey.end(), index) != table.primaryKey.end();
    if (column == table.columns.end() || repeated) return invalid("Invalid column");
    table.primaryKey.push_back(index);
    Token separator = tokens_.next();
    if (separator.is(")")) return Status::ok();
    if (!separator.is(",")) return invalid("Expecting ',' or ')'");
  }
}

// Reads the type and nothing after it, so that parseNotNull finds the next token in place. ALTER
// TABLE passes false for the flag, which leaves BOOLEAN and the two LONG types to CREATE TABLE.
Status Parser::parseColumnType(uint8_t& columnType, bool allowBooleanAndLong) {
  static constexpr std::pair<const char*, uint8_t> kSimpleTypes[] = {
      {"SMALLINT", type::kSmallint}, {"INTEGER", type::kInteger}, {"FLOAT", type::kFloat},
      {"DOUBLE", type::kDouble},     {"DATE", type::kDate},       {"TIME", type::kTime},
      {"TIMESTAMP", type::kTimestamp},
  };
  const Status unknown = expecting("Expecting field type");
  Token word = tokens_.next();
  for (const auto& [name, code] : kSimpleTypes) {
    if (word.isKeyword(name)) {
      columnType = code;
      return Status::ok();
    }
  }
  if (word.isKeyword("CHAR") || word.isKeyword("CHARACTER") || word.isKeyword("VARCHAR")) {
    columnType = type::kVarchar;
    Token open = tokens_.next();
    if (!open.is("(")) {
      // The length is optional. In "NAME VARCHAR NOT NULL" the token just read is NOT, which
      // parseNotNull needs, so it goes back.
      tokens_.putBack(std::move(open));
      return Status::ok();
    }
    // The length is checked for form only and then dropped: VARCHAR(20) and VARCHAR both give
    // kVarchar.
    if (!allDigits(tokens_.next().text)) return invalid("Invalid field constraint");
    if (!tokens_.next().is(")")) return expecting("Expecting ')'");
    return Status::ok();
  }
  if (!allowBooleanAndLong) return unknown;
  if (word.isKeyword("BOOLEAN")) {
    columnType = type::kBoolean;
    return Status::ok();
  }
  if (!word.isKeyword("LONG")) return unknown;
  Token kind = tokens_.next();
  if (kind.isKeyword("VARCHAR")) {
    columnType = type::kLongVarchar;
  } else if (kind.isKeyword("VARBINARY")) {
    columnType = type::kLongVarbinary;
  } else {
    return unknown;
  }
  return Status::ok();
}

// On success `following` is the first token after the column definition, already taken from the
// tokenizer. For "A INTEGER NOT NULL, B" it is the comma and `notNull` is true; for "A INTEGER, B"
// it is the same comma with `notNull` false.
Status Parser::parseNotNull(Token& following, bool& notNull) {
  following = tokens_.next();
  notNull = following.isKeyword("NOT");
  if (!notNull) return Status::ok();
  if (!tokens_.next().isKeyword("NULL")) return expecting("Expecting 'NULL'");
  following = tokens_.next();
  return Status::ok();
}

// As in parseCreateTable, a form that is not handled (no TABLE, or a word other than ADD) returns
// ok and leaves `out` at the std::monostate set by parseExecutable.
Status Parser::parseAlterTable(Statement& out) {
  if (!tokens_.next().isKeyword("TABLE")) return Status::ok();
  AlterAddStatement alter;
  alter.table = tokens_.next().text;
  if (!tokens_.next().isKeyword("ADD")) return Status::ok();
  alter.column.name = tokens_.next().text;
  DB_RETURN_IF_ERROR(parseColumnType(alter.column.type, false));
  Token following;
  DB_RETURN_IF_ERROR(parseNotNull(following, alter.column.notNull));
  out = std::move(alter);
  return Status::ok();
}

}  // namespace db::sql
