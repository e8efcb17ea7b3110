// SELECT: select items and functions, the FROM list with aliases, WHERE, ORDER BY and
// GROUP BY. Text after the last clause is not read.
#include <algorithm>

#include "db/sql/Errors.h"
#include "db/sql/Parser.h"

namespace db::sql {

namespace {

// These words would otherwise pass for an alias: in "FROM T WHERE", WHERE stands exactly where an
// alias may stand.
bool endsFromList(const Token& token) {
  return token.isKeyword("WHERE") || token.isKeyword("ORDER") || token.isKeyword("GROUP");
}

// The kind is tested too, so a literal with the text * is not taken for a star.
bool isStar(const Token& token) { return token.kind == TokenKind::Word && token.text == "*"; }

// A select-list position written as digits; 0 when it is out of any sensible range.
int positionOf(const std::string& digits) {
  // Six digits reach at most 999999, which fits an int, so std::stoi cannot overflow and throw.
  // The length alone decides: "0000001" has seven digits and gives 0. The text must be digits only
  // and not empty, which the caller ensures.
  if (digits.size() > 6) return 0;
  return std::stoi(digits);
}

}  // namespace

// Clauses are recognised by one token of lookahead: each clause parser gives back the token it
// cannot use, and the next read here picks it up as a possible clause keyword. Items are appended,
// so `out` must start empty.
Status Parser::parseSelect(SelectStatement& out) {
  if (!tokens_.next().isKeyword("SELECT")) return expecting("Expected 'SELECT'");
  while (true) {
    SelectItem item;
    DB_RETURN_IF_ERROR(parseSelectItem(item));
    out.items.push_back(std::move(item));
    Token separator = tokens_.next();
    if (separator.isKeyword("FROM")) break;
    if (!separator.is(",")) return expecting("Expecting ','");
  }
  DB_RETURN_IF_ERROR(parseFromList(out));
  Token clause = tokens_.next();
  if (clause.isKeyword("WHERE")) {
    // An engaged `where` tells a SELECT with a condition from one without, so it is created only
    // once the keyword is seen.
    out.where.emplace();
    DB_RETURN_IF_ERROR(parseCondition(*out.where));
    clause = tokens_.next();
  }
  if (clause.isKeyword("ORDER")) {
    DB_RETURN_IF_ERROR(parseOrderBy(out));
    clause = tokens_.next();
  }
  // GROUP arrives here only without an ORDER BY before it, since parseOrderBy refuses the two
  // together.
  if (clause.isKeyword("GROUP")) return parseGroupBy(out);
  return Status::ok();
}

Status Parser::parseSelectItem(SelectItem& out) {
  Token first = tokens_.next();
  if (isStar(first)) {
    out.kind = SelectItem::Kind::Star;
    return Status::ok();
  }
  if (!first.isIdentifier()) return invalid("Invalid column/table name");
  Token next = tokens_.next();
  // Only the parenthesis makes a name a function; a column called COUNT is still read as a column
  // when none follows.
  if (next.is("(")) return parseFunction(first, out);
  if (next.is(".")) {
    Token name = tokens_.next();
    if (isStar(name)) {
      out.kind = SelectItem::Kind::TableStar;
      // For "T.*" only the qualifier is set, and the kind tells that the name has no meaning.
      out.column.qualifier = first.text;
      return Status::ok();
    }
    if (!name.isIdentifier()) return invalid("Invalid column name");
    out.column = ColumnName{first.text, name.text};
    return Status::ok();
  }
  // The token belongs to parseSelect, which expects a comma or FROM there.
  tokens_.putBack(std::move(next));
  out.column.name = first.text;
  return Status::ok();
}

// Called with the name and its opening parenthesis already read. COUNT takes nothing but a star
// and so sets no column; the other functions take one column, with or without a table name.
Status Parser::parseFunction(const Token& name, SelectItem& out) {
  static constexpr std::pair<const char*, SelectItem::Kind> kFunctions[] = {
      {"COUNT", SelectItem::Kind::Count}, {"MIN", SelectItem::Kind::Min}, {"MAX", SelectItem::Kind::Max},
      {"SUM", SelectItem::Kind::Sum},     {"AVG", SelectItem::Kind::Avg},
  };
  auto function = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                               [&](const auto& entry) { return name.isKeyword(entry.first); });
  if (function == std::end(kFunctions)) return invalid("Unsupported SELECT function");
  out.kind = function->second;
  Token argument = tokens_.next();
  if (out.kind == SelectItem::Kind::Count) {
    if (!isStar(argument)) return invalid("Only COUNT(*) supported");
  } else {
    if (!argument.isIdentifier()) return invalid("Invalid column/table name");
    DB_RETURN_IF_ERROR(parseQualified(argument, out.column, "Invalid column name"));
  }
  if (!tokens_.next().is(")")) return expecting("Expected ')'");
  return Status::ok();
}

// "FROM A X, B WHERE" gives {A, X} and {B, ""}, an empty alias meaning none, and leaves WHERE to
// be read by parseSelect.
Status Parser::parseFromList(SelectStatement& out) {
  while (true) {
    Token name = tokens_.next();
    if (!name.isIdentifier()) return invalid("Invalid table name");
    FromTable table{name.text, ""};
    Token next = tokens_.next();
    if (next.isIdentifier() && !endsFromList(next)) {
      table.alias = next.text;
      next = tokens_.next();
      // After an alias only a comma, the end or a clause keyword may come, so a second word such
      // as Y in "FROM A X Y" is an error and not silently passed over.
      if (!next.is(",") && !next.isEnd() && !endsFromList(next)) return expecting("Expecting ','");
    }
    out.from.push_back(std::move(table));
    if (!next.is(",")) {
      tokens_.putBack(std::move(next));
      return Status::ok();
    }
  }
}

Status Parser::parseOrderBy(SelectStatement& out) {
  if (!tokens_.next().isKeyword("BY")) return expecting("Expecting 'BY'");
  while (true) {
    // The message depends on whether a key was already read: the first bad key and a later one are
    // reported differently.
    const char* invalidKey = out.orderBy.empty() ? "Invalid ORDER BY column" : "Invalid column index";
    OrderKey key;
    Token token = tokens_.next();
    if (token.kind == TokenKind::Number) {
      // positionOf relies on this check: std::stoi would read "1.5" as 1 and sort by the first
      // column.
      if (token.text.find_first_not_of("0123456789") != std::string::npos) return invalid(invalidKey);
      key.position = positionOf(token.text);
      // Zero stands both for a written 0 and for a number too long for positionOf; positions count
      // from 1.
      if (key.position == 0) return invalid("Invalid column index");
    } else if (token.isIdentifier()) {
      DB_RETURN_IF_ERROR(parseQualified(token, key.column, "Invalid column name"));
    } else {
      return invalid(invalidKey);
    }
    Token direction = tokens_.next();
    if (direction.isKeyword("DESC")) {
      key.descending = true;
    } else if (!direction.isKeyword("ASC")) {
      // A direction is optional, so any other token goes back and is read again below as the
      // separator. ASC is taken and changes nothing.
      tokens_.putBack(std::move(direction));
    }
    out.orderBy.push_back(std::move(key));
    Token separator = tokens_.next();
    if (separator.is(",")) continue;
    // Refused here because, once put back, GROUP would be picked up by parseSelect as a clause of
    // its own.
    if (separator.isKeyword("GROUP")) return invalid("ORDER BY can't be used in conjunction with GROUP BY");
    tokens_.putBack(std::move(separator));
    return Status::ok();
  }
}

Status Parser::parseGroupBy(SelectStatement& out) {
  if (!tokens_.next().isKeyword("BY")) return expecting("Expecting 'BY'");
  Token column = tokens_.next();
  if (!column.isIdentifier()) return invalid("Invalid GROUP BY column");
  out.groupBy.emplace();
  DB_RETURN_IF_ERROR(parseQualified(column, *out.groupBy, "Invalid GROUP BY column"));
  // The token after the column is read only to refuse a list of columns.
  if (tokens_.next().is(",")) return invalid("Only single GROUP BY columns currently supported");
  return Status::ok();
}

}  // namespace db::sql
