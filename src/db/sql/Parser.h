// The statement parser: turns a statement text into a statement tree or a statement error
// (codes 200, 201, 206, 208 with the dialect's messages). Names are not looked up here.
#pragma once

#include <string_view>

#include "db/pagestore/Status.h"
#include "db/sql/Statement.h"
#include "db/sql/Tokenizer.h"

namespace db::sql {

class Parser {
 public:
  explicit Parser(std::string_view text) : tokens_(text) {}

  // A statement for SQLExecute: COMMIT, ROLLBACK, CREATE TABLE, ALTER TABLE … ADD, INSERT,
  // UPDATE or DELETE. Any other statement gives std::monostate.
  Status parseExecutable(Statement& out);
  // A SELECT statement for SQLSelect.
  Status parseSelect(SelectStatement& out);

 private:
  Status parseCreateTable(Statement& out);
  Status parseAlterTable(Statement& out);
  Status parsePrimaryKey(CreateTableStatement& table);
  Status parseColumnType(uint8_t& type, bool allowBooleanAndLong);
  Status parseNotNull(Token& following, bool& notNull);
  Status parseInsert(InsertStatement& out);
  Status parseUpdate(UpdateStatement& out);
  Status parseDelete(DeleteStatement& out);
  // WHERE condition, or nothing; nothing else may follow in UPDATE and DELETE.
  Status parseTrailingWhere(Token next, std::optional<Condition>& where);
  Status parseCondition(Condition& out);
  Status parseOperator(CompareOp& op);
  Status parseOperand(Operand& out);
  Status parseSelectItem(SelectItem& out);
  Status parseFunction(const Token& name, SelectItem& out);
  Status parseFromList(SelectStatement& out);
  Status parseOrderBy(SelectStatement& out);
  Status parseGroupBy(SelectStatement& out);
  // `first` is an identifier; reads an optional ". identifier" after it.
  Status parseQualified(const Token& first, ColumnName& out, const char* invalidMessage);

  Tokenizer tokens_;
};

}  // namespace db::sql
