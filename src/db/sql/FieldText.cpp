// Value-to-text with long values; see FieldText.h.
#include "db/sql/FieldText.h"

#include "db/pagestore/Format.h"
#include "db/sql/Bytes.h"
#include "db/sql/Conversions.h"

namespace db::sql {

std::string fieldText(pagestore::DatabaseFile& file, const tree::ColumnView& value) {
  bool isLong = value.type == format::type::kLongVarchar || value.type == format::type::kLongVarbinary;
  if (!isLong) return valueText(value);
  if (value.bytes.size() < 4) return {};
  std::string bytes;
  if (!tree::getLongValue(file, readU32(value.bytes), &bytes).isOk()) return {};
  return bytes;
}

}  // namespace db::sql
