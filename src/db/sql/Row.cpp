// Materialized rows; see Row.h.
#include "db/sql/Row.h"

#include "db/pagestore/Format.h"
#include "db/sql/Bytes.h"

namespace db::sql {

namespace type = format::type;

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

}  // namespace db::sql
