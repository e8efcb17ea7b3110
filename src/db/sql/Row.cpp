// Materialized rows and their ordering; see Row.h.
#include "db/sql/Row.h"

#include "db/pagestore/Format.h"
#include "db/sql/Bytes.h"
#include "db/sql/Conversions.h"
#include "db/sql/TextCompare.h"

namespace db::sql {

namespace type = format::type;

namespace {

enum class Order { Integer, Text, None };  // integers before texts; None has no order

// An integer value whose bytes numericValue cannot read counts as None, so compareField may
// dereference numericValue for whatever is classed Integer.
Order orderOf(const Value& value) {
  switch (value.type) {
    case type::kSmallint:
    case type::kInteger: return numericValue(value.view()) ? Order::Integer : Order::None;
    case type::kVarchar: return Order::Text;
    default: return Order::None;
  }
}

// One field of two rows: *decided is set when the comparison ends here (a difference, or a
// tie between two values without order).
int compareField(const Value& a, const Value& b, bool descending, bool* decided) {
  Order x = orderOf(a), y = orderOf(b);
  int result = 0;
  if (x == Order::None && y == Order::None) {
    *decided = true;
    return 0;
  }
  if (x != y) {
    // The enumerators' own order decides here, so reordering them changes every sort: 5 comes
    // before "a", and both come before a NULL.
    result = x < y ? -1 : 1;
  } else if (x == Order::Text) {
    result = compareCollated(a.bytes, b.bytes);
  } else {
    // A 32-bit integer is exact in a double, so values of different widths compare without loss
    // and without the overflow a subtraction could bring.
    double m = *numericValue(a.view()), n = *numericValue(b.view());
    result = m < n ? -1 : m > n ? 1 : 0;
  }
  *decided = result != 0;
  return descending ? -result : result;
}

}  // namespace

Value textValue(std::string text) { return {type::kVarchar, std::move(text)}; }

Value integerValue(int32_t number) {
  Value value{type::kInteger, ""};
  // The cast keeps the bit pattern: -1 is stored as 0xFFFFFFFF.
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
    // The bytes are copied because the source's view is valid only until its next call.
    row[i].bytes.assign(view.bytes);
  }
  return row;
}

int compareRows(const Row& a, const Row& b, const std::vector<SortKey>& keys) {
  bool decided = false;
  for (const SortKey& key : keys) {
    // A tie between two values without order also sets decided, so 0 is returned at once and the
    // later keys and fields are not looked at.
    int result = compareField(a[key.field], b[key.field], key.descending, &decided);
    if (decided) return result;
  }
  // Rows equal in every key are ordered by all their fields, ascending even after a descending
  // key. With field 1 as the key, (1, 7) comes before (2, 7). b must have at least as many fields
  // as a.
  for (size_t i = 0; i < a.size(); ++i) {
    int result = compareField(a[i], b[i], false, &decided);
    if (decided) return result;
  }
  return 0;
}

}  // namespace db::sql
