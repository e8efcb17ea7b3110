// Value-to-text with long values; see FieldText.h.
#include "db/sql/FieldText.h"

#include "db/pagestore/Format.h"
#include "db/sql/Bytes.h"
#include "db/sql/Conversions.h"

namespace db::sql {

// Turns a stored value into text: short types go straight to valueText, while a long value holds a
// 4-byte reference that getLongValue follows into the file.
std::string fieldText(pagestore::DatabaseFile& file, const tree::ColumnView& value, Status* failure) {
  if (!format::type::isLong(value.type)) return valueText(value);
  Status read = value.bytes.size() < 4 ? Status::error(db::code::kDamaged, "A long value's reference is cut short")
                                       : Status::ok();
  std::string bytes;
  if (read) read = tree::getLongValue(file, readU32(value.bytes), &bytes);
  if (read) return bytes;
  // Written only on failure, so a caller must start with an ok status.
  if (failure) *failure = read;
  return {};
}

}  // namespace db::sql
