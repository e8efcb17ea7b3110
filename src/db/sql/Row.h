// Rows held outside the file — sorted, grouped and schema results — and how two of them
// are ordered.
//
// Integers compare numerically and texts through the collation table. Other values (NULL,
// doubles, dates, long values …) have no order: in ascending order they come after every
// integer and text, in descending order before, and where two rows both have such a value
// the comparison ends there as a tie, so those rows keep the order in which they came.
// Rows compare key by key (a descending key reversed), then field by field. This is a
// consistent order, which a stable sort and a merge of sorted runs can rely on.
#pragma once

#include <cstdint>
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

// <0 when a sorts before b, >0 when after, 0 for a tie.
int compareRows(const Row& a, const Row& b, const std::vector<SortKey>& keys);

}  // namespace db::sql
