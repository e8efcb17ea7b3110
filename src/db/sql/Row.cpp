// Materialized rows and their ordering; see Row.h.
#include "db/sql/Row.h"

#include "db/pagestore/Format.h"
#include "db/sql/Bytes.h"
#include "db/sql/Conversions.h"
#include "db/sql/TextCompare.h"

namespace db::sql {

namespace type = format::type;

namespace {

enum Shape : uint8_t { kOther = 0, kInteger = 1, kText = 2 };

Shape shapeOf(const Value& value) {
  switch (value.type) {
    case type::kSmallint:
    case type::kInteger: return numericValue(value.view()) ? kInteger : kOther;
    case type::kVarchar: return kText;
    default: return kOther;
  }
}

}  // namespace

Value textValue(std::string text) { return {type::kVarchar, std::move(text)}; }

Value integerValue(int32_t number) {
  Value value{type::kInteger, ""};
  appendU32(value.bytes, uint32_t(number));
  return value;
}

Value doubleValue(double number) {
  Value value{type::kDouble, ""};
  appendDouble(value.bytes, number);
  return value;
}

Value booleanValue(bool truth) { return {type::kBoolean, std::string(1, truth ? '\1' : '\0')}; }

Row materialize(const RowSource& source, size_t fieldCount) {
  Row row(fieldCount);
  for (size_t i = 0; i < fieldCount; ++i) {
    tree::ColumnView view = source.value(i);
    row[i].type = view.type;
    row[i].bytes.assign(view.bytes);
  }
  return row;
}

int compareValues(const Value& a, const Value& b) {
  Shape shape = shapeOf(a);
  if (shape == kOther || shape != shapeOf(b)) return 1;
  if (shape == kText) return compareCollated(a.bytes, b.bytes);
  double x = *numericValue(a.view()), y = *numericValue(b.view());
  return x < y ? -1 : x > y ? 1 : 0;
}

int compareRows(const Row& a, const Row& b, const std::vector<SortKey>& keys) {
  for (const SortKey& key : keys) {
    int result = compareValues(a[key.field], b[key.field]);
    if (result != 0) return key.descending ? -result : result;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    int result = compareValues(a[i], b[i]);
    if (result != 0) return result;
  }
  return 0;
}

std::optional<std::vector<uint8_t>> comparableShape(const Row& row) {
  std::vector<uint8_t> shape;
  for (const Value& value : row) {
    Shape s = shapeOf(value);
    if (s == kOther) return std::nullopt;
    shape.push_back(s);
  }
  return shape;
}

}  // namespace db::sql
