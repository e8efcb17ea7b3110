// The parser's entry points, INSERT, UPDATE, DELETE and conditions; CREATE and ALTER TABLE
// are in ParseDefinitions.cpp, SELECT in ParseSelect.cpp.
#include "db/sql/Parser.h"

#include "db/sql/Errors.h"

namespace db::sql {

// `out` is reset first, so an unknown statement, and CREATE or ALTER forms their parsers pass
// over, end as std::monostate with an ok status. INSERT, UPDATE and DELETE are built in locals and
// moved in after success, so an error never leaves half a statement in `out`.
Status Parser::parseExecutable(Statement& out) {
  Token first = tokens_.next();
  out = std::monostate{};
  if (first.isKeyword("COMMIT")) {
    out = CommitStatement{};
  } else if (first.isKeyword("ROLLBACK")) {
    out = RollbackStatement{};
  } else if (first.isKeyword("CREATE")) {
    return parseCreateTable(out);
  } else if (first.isKeyword("ALTER")) {
    return parseAlterTable(out);
  } else if (first.isKeyword("INSERT")) {
    InsertStatement insert;
    DB_RETURN_IF_ERROR(parseInsert(insert));
    out = std::move(insert);
  } else if (first.isKeyword("UPDATE")) {
    UpdateStatement update;
    DB_RETURN_IF_ERROR(parseUpdate(update));
    out = std::move(update);
  } else if (first.isKeyword("DELETE")) {
    DeleteStatement remove;
    DB_RETURN_IF_ERROR(parseDelete(remove));
    out = std::move(remove);
  }
  return Status::ok();
}

// Names and values are collected in two lists and paired by place at the end, since the values
// come only after all the names.
Status Parser::parseInsert(InsertStatement& out) {
  if (!tokens_.next().isKeyword("INTO")) return expecting("Expecting 'INTO'");
  Token table = tokens_.next();
  if (!table.isIdentifier()) return invalid("Invalid table name");
  out.table = table.text;
  if (!tokens_.next().is("(")) return expecting("Expecting '('");
  std::vector<std::string> columns;
  while (true) {
    Token column = tokens_.next();
    if (!column.isIdentifier()) return invalid("Invalid column name");
    columns.push_back(column.text);
    Token separator = tokens_.next();
    if (separator.is(")")) break;
    if (!separator.is(",")) return expecting("Expecting ')'");
  }
  if (!tokens_.next().isKeyword("VALUES")) return expecting("Expecting 'VALUES'");
  if (!tokens_.next().is("(")) return expecting("Expecting '('");
  std::vector<std::string> values;
  while (true) {
    values.push_back(tokens_.next().value());
    Token separator = tokens_.next();
    if (separator.is(")")) break;
    if (!separator.is(",")) return expecting("Expecting ')'");
  }
  // The pairing loop indexes `values` by the count of columns, so the sizes must agree first: (A,
  // B) with VALUES (1) has 2 against 1 and is refused.
  if (values.size() != columns.size()) return Status::error(err::kMismatch, "Mismatched INSERT columns");
  for (size_t i = 0; i < columns.size(); ++i) out.values.emplace_back(columns[i], values[i]);
  return Status::ok();
}

Status Parser::parseUpdate(UpdateStatement& out) {
  out.table = tokens_.next().text;
  if (!tokens_.next().isKeyword("SET")) return expecting("Expecting 'SET'");
  while (true) {
    Token column = tokens_.next();
    if (!column.isIdentifier()) return invalid("Invalid column name");
    if (!tokens_.next().is("=")) return expecting("Expecting '='");
    out.assignments.emplace_back(column.text, tokens_.next().value());
    Token separator = tokens_.next();
    // The first token that is not a comma ends the assignments. It is already read, so it is
    // handed over by value instead of being put back.
    if (!separator.is(",")) return parseTrailingWhere(std::move(separator), out.where);
  }
}

Status Parser::parseDelete(DeleteStatement& out) {
  if (!tokens_.next().isKeyword("FROM")) return expecting("Expecting 'FROM'");
  out.table = tokens_.next().text;
  return parseTrailingWhere(tokens_.next(), out.where);
}

// A statement that changes rows ends with its condition: other words there (a misspelt
// WHERE, AND or OR) are refused rather than letting the change reach more rows.
Status Parser::parseTrailingWhere(Token next, std::optional<Condition>& where) {
  // With nothing after the table or the assignments, `where` stays empty, which is how a statement
  // without a condition is told apart.
  if (next.isEnd()) return Status::ok();
  if (!next.isKeyword("WHERE")) return expecting("Expecting 'WHERE'");
  where.emplace();
  DB_RETURN_IF_ERROR(parseCondition(*where));
  // parseCondition puts back the token it stops at, so this read sees it again. In "WHERE A = 1
  // ADN B = 2" it is ADN, and the statement is refused instead of running with A = 1 alone.
  if (!tokens_.next().isEnd()) return expecting("Expecting 'AND' or 'OR'");
  return Status::ok();
}

// "T.A" gives {T, A}; a bare "A" gives an empty qualifier, and the token after it goes back for
// the caller. Each caller passes its own message for a bad name after the dot. parseSelectItem
// does not use this, because it must also accept a star there.
Status Parser::parseQualified(const Token& first, ColumnName& out, const char* invalidMessage) {
  out = ColumnName{"", first.text};
  Token dot = tokens_.next();
  if (!dot.is(".")) {
    tokens_.putBack(std::move(dot));
    return Status::ok();
  }
  Token name = tokens_.next();
  if (!name.isIdentifier()) return invalid(invalidMessage);
  out = ColumnName{first.text, name.text};
  return Status::ok();
}

namespace {

// Leaves `op` alone when it returns false, so parseOperator can go on to the operators written as
// words. Each entry is compared with a single token, so "<=" has to arrive as one token.
bool comparisonOperator(const Token& token, CompareOp& op) {
  static constexpr std::pair<const char*, CompareOp> kOperators[] = {
      {"=", CompareOp::Equal},       {"<", CompareOp::Less},
      {"<=", CompareOp::LessEqual},  {">", CompareOp::Greater},
      {">=", CompareOp::GreaterEqual}, {"<>", CompareOp::NotEqual},
  };
  for (const auto& [symbol, value] : kOperators) {
    if (token.is(symbol)) {
      op = value;
      return true;
    }
  }
  return false;
}

}  // namespace

// Builds a flat list in which `links[i]` stands between `predicates[i]` and `predicates[i + 1]`,
// so there is always one link fewer than predicates. "A = 1 AND B IS NULL OR C > 2" gives three
// predicates and the links And, Or. Nothing here ranks AND above OR; whoever evaluates the
// condition must settle that.
Status Parser::parseCondition(Condition& out) {
  constexpr const char* kBadColumn = "Invalid column/table identifier";
  while (true) {
    Predicate predicate;
    Token column = tokens_.next();
    if (!column.isIdentifier()) return invalid(kBadColumn);
    DB_RETURN_IF_ERROR(parseQualified(column, predicate.column, kBadColumn));
    DB_RETURN_IF_ERROR(parseOperator(predicate.op));
    // IS NULL and IS NOT NULL are complete in themselves; reading an operand after them would
    // swallow the AND, OR or clause keyword that follows.
    bool needsOperand = predicate.op != CompareOp::IsNull && predicate.op != CompareOp::IsNotNull;
    if (needsOperand) DB_RETURN_IF_ERROR(parseOperand(predicate.operand));
    out.predicates.push_back(std::move(predicate));
    Token link = tokens_.next();
    if (link.isKeyword("AND")) {
      out.links.push_back(Condition::Link::And);
    } else if (link.isKeyword("OR")) {
      out.links.push_back(Condition::Link::Or);
    } else {
      // The callers depend on this token: parseSelect looks for ORDER or GROUP in it, and
      // parseTrailingWhere requires it to be the end.
      tokens_.putBack(std::move(link));
      return Status::ok();
    }
  }
}

Status Parser::parseOperator(CompareOp& op) {
  Token token = tokens_.next();
  if (comparisonOperator(token, op)) return Status::ok();
  if (token.isKeyword("LIKE")) {
    op = CompareOp::Like;
  } else if (token.isKeyword("NOT")) {
    if (!tokens_.next().isKeyword("LIKE")) return invalid("Invalid operator");
    op = CompareOp::NotLike;
  } else if (token.isKeyword("IS")) {
    Token word = tokens_.next();
    // `word` serves twice. In "IS NULL" it already holds NULL; in "IS NOT NULL" it holds NOT and
    // the next token replaces it. IsNull is thus set before NULL has been seen, and the check
    // below refuses anything else, such as "IS 5".
    op = word.isKeyword("NOT") ? CompareOp::IsNotNull : CompareOp::IsNull;
    if (op == CompareOp::IsNotNull) word = tokens_.next();
    if (!word.isKeyword("NULL")) return invalid("Invalid operator");
  } else {
    return invalid("Invalid operator");
  }
  return Status::ok();
}

// `text` is filled in every case, but for a column it comes from the first token only: "T.B"
// leaves the value of T there and {T, B} in `column`. A reader must therefore look at `isColumn`
// before using either.
Status Parser::parseOperand(Operand& out) {
  Token token = tokens_.next();
  out.text = token.value();
  // The literal test comes first so that quoted text is always a value, even when it is spelt like
  // a column name.
  if (token.kind == TokenKind::Literal || !token.isIdentifier()) return Status::ok();
  out.isColumn = true;
  return parseQualified(token, out.column, "Invalid column/table identifier");
}

}  // namespace db::sql
