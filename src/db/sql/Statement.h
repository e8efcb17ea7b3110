// Statement trees: what the parser makes of a statement text, before any name is looked up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace db::sql {

// A column as written: "name" or "qualifier.name" (qualifier empty when none).
struct ColumnName {
  std::string qualifier;
  std::string name;
  std::string written() const { return qualifier.empty() ? name : qualifier + "." + name; }
};

enum class CompareOp { Equal, Less, LessEqual, Greater, GreaterEqual, NotEqual, Like, NotLike, IsNull, IsNotNull };

// The right side of a predicate: a literal text, or an identifier naming a column.
struct Operand {
  bool isColumn = false;
  std::string text;   // the literal (quotes removed) or the identifier as written
  ColumnName column;  // when isColumn
};

struct Predicate {
  ColumnName column;
  CompareOp op = CompareOp::Equal;
  Operand operand;  // unused for IS [NOT] NULL
};

// p0 link0 p1 link1 p2 …, nesting to the right: p0 AND (p1 OR p2).
struct Condition {
  enum class Link { And, Or };
  std::vector<Predicate> predicates;
  std::vector<Link> links;  // one fewer than predicates
};

struct ColumnDefinition {
  std::string name;
  uint8_t type = 0;
  bool notNull = false;
};

struct CommitStatement {};
struct RollbackStatement {};

struct CreateTableStatement {
  std::string table;
  std::vector<ColumnDefinition> columns;
  std::vector<size_t> primaryKey;  // indexes into columns, in key order
};

struct AlterAddStatement {
  std::string table;
  ColumnDefinition column;
};

struct InsertStatement {
  std::string table;
  std::vector<std::pair<std::string, std::string>> values;  // (column, text) in statement order
};

struct UpdateStatement {
  std::string table;
  std::vector<std::pair<std::string, std::string>> assignments;
  std::optional<Condition> where;
};

struct DeleteStatement {
  std::string table;
  std::optional<Condition> where;
};

struct SelectItem {
  enum class Kind { Star, TableStar, Column, Count, Min, Max, Sum, Avg };
  Kind kind = Kind::Column;
  ColumnName column;  // TableStar: qualifier only; Count: unused
};

struct FromTable {
  std::string name;
  std::string alias;  // empty when none
};

struct OrderKey {
  int position = 0;   // 1-based place in the select list; 0 when a column is named
  ColumnName column;
  bool descending = false;
};

struct SelectStatement {
  std::vector<SelectItem> items;
  std::vector<FromTable> from;
  std::optional<Condition> where;
  std::vector<OrderKey> orderBy;
  std::optional<ColumnName> groupBy;
};

// std::monostate: a statement the dialect does not run (it does nothing and reports nothing).
using Statement = std::variant<std::monostate, CommitStatement, RollbackStatement, CreateTableStatement,
                               AlterAddStatement, InsertStatement, UpdateStatement, DeleteStatement,
                               SelectStatement>;

}  // namespace db::sql
