// Rows held outside the file — sorted, grouped and schema results — and how two of them
// are ordered: integers numerically, texts through the collation table; any other pairing
// reports the first row as the greater, so such rows keep the order they came in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sql/RowSource.h"

namespace db::sql {

struct Value {
  uint8_t type = 0;
  std::string bytes;
  tree::ColumnView view() const { return {type, bytes}; }
};

using Row = std::vector<Value>;

Value textValue(std::string text);
Value integerValue(int32_t number);
Value doubleValue(double number);
Value booleanValue(bool truth);

struct SortKey {
  size_t field;
  bool descending = false;
};

// Copies the first `fieldCount` fields of the source's current row.
Row materialize(const RowSource& source, size_t fieldCount);

// <0, 0 or >0; +1 whenever either value is not an integer or a text, or the two differ so.
int compareValues(const Value& a, const Value& b);
// Key by key (negated for DESC); when every key ties, field by field in field order.
int compareRows(const Row& a, const Row& b, const std::vector<SortKey>& keys);

// Whether every field of the row is an integer or a text, and which: rows that all share one
// such shape compare as a consistent order.
std::optional<std::vector<uint8_t>> comparableShape(const Row& row);

}  // namespace db::sql
