// Rows held outside the file — grouped and schema results — as values of their own.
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

// Copies the first `fieldCount` fields of the source's current row.
Row materialize(const RowSource& source, size_t fieldCount);

}  // namespace db::sql
