// A table read ahead for a join; see JoinHash.h.
#include "db/sql/JoinHash.h"

#include <cmath>

#include "db/pagestore/Format.h"
#include "db/pagestore/Limits.h"
#include "db/sql/Bytes.h"
#include "db/sql/Conversions.h"
#include "db/sql/FieldText.h"
#include "db/sql/Filter.h"
#include "db/sql/TableScan.h"

namespace db::sql {

namespace type = format::type;

namespace {

// Each kind of value compares with a literal in its own way; a key begins with its kind.
constexpr char kWhole = 'I', kSingle = 'F', kDouble = 'D', kText = 'T', kDate = 'Y', kTime = 'Z';

std::optional<std::string> numberKey(char kind, double value) {
  if (std::isnan(value)) return std::nullopt;  // equal to nothing
  if (value == 0) value = 0;                   // -0 equals 0
  std::string key(1, kind);
  appendU64(key, std::bit_cast<uint64_t>(value));
  return key;
}

std::optional<std::string> wholeKey(int64_t value) {
  std::string key(1, kWhole);
  appendU64(key, uint64_t(value));
  return key;
}

std::string textKey(std::string_view text) {
  std::string key(1, kText);
  for (char c : text) key.push_back(char(format::kUpperCase[uint8_t(c)]));
  return key;
}

std::optional<std::string> tripleKey(char kind, const std::optional<Triple>& triple) {
  if (!triple) return std::nullopt;
  std::string key(1, kind);
  for (uint16_t part : triple->parts) appendU16(key, part);
  return key;
}

// What a stored value equals, as literalKey gives it for a literal; none for a value "=" never holds for.
std::optional<std::string> storedKey(const tree::ColumnView& value) {
  switch (value.type) {
    case type::kSmallint:
    case type::kInteger: {
      auto number = numericValue(value);
      return number ? wholeKey(int64_t(*number)) : std::nullopt;
    }
    case type::kFloat:
    case type::kDouble: {
      auto number = numericValue(value);
      return number ? numberKey(value.type == type::kFloat ? kSingle : kDouble, *number) : std::nullopt;
    }
    case type::kVarchar: return textKey(value.bytes);
    case type::kDate:
    case type::kTime:
      if (value.bytes.size() < 6) return std::nullopt;
      return std::string(1, value.type == type::kDate ? kDate : kTime) + std::string(value.bytes.substr(0, 6));
    default: return std::nullopt;
  }
}

}  // namespace

// As Filter's tests read a literal for each stored type.
std::optional<std::string> literalKey(uint8_t columnType, std::string_view text) {
  switch (columnType) {
    case type::kSmallint:
    case type::kInteger: return wholeKey(readInteger(text));
    case type::kFloat: return numberKey(kSingle, double(float(val(text))));
    case type::kDouble: return numberKey(kDouble, val(text));
    case type::kVarchar: return textKey(text);
    case type::kDate: return tripleKey(kDate, readDate(text));
    case type::kTime: return tripleKey(kTime, readTime(text));
    default: return std::nullopt;
  }
}

Status JoinHash::build(pagestore::DatabaseFile& file, std::shared_ptr<const TableInfo> table, GroupBy groupBy,
                       const std::vector<uint8_t>& kept, std::unique_ptr<JoinHash>& out) {
  out.reset();
  auto hash = std::make_unique<JoinHash>();
  hash->changes_ = file.rowChangeCount();
  TableScan scan(file, std::move(table), Filter());
  const size_t budget = limits().joinHashBytes;
  size_t bytes = 0;
  std::optional<char> kind;
  std::vector<tree::Item> items;
  for (;;) {
    bool found = false;
    DB_RETURN_IF_ERROR(scan.next(&found));
    if (!found) break;
    const tree::ColumnView value = scan.column(groupBy.column);
    std::optional<std::string> key;
    if (groupBy.asLiteralFor) {
      Status read;
      const std::string text = fieldText(file, value, &read);
      DB_RETURN_IF_ERROR(read);
      key = literalKey(*groupBy.asLiteralFor, text);
    } else {
      key = storedKey(value);
      if (key) {
        if (kind && *kind != key->front()) return scan.close();  // values of two kinds: no groups
        kind = key->front();
        hash->keyType_ = value.type;
      }
    }
    if (!key) continue;  // no literal finds this row
    items.clear();
    for (uint8_t column : kept) {
      const tree::ColumnView keptValue = scan.column(column);
      if (keptValue.type != type::kNone) items.push_back({column, keptValue.type, std::string(keptValue.bytes)});
    }
    Row row{scan.cursor().rowId(), {}, {}};
    scan.currentKey(row.key);
    DB_RETURN_IF_ERROR(tree::buildRowImage(items, row.image));
    bytes += row.key.size() + row.image.size() + key->size() + sizeof(Row) + 16;
    if (bytes > budget) return scan.close();
    hash->groups_[*key].push_back(uint32_t(hash->rows_.size()));
    hash->rows_.push_back(std::move(row));
  }
  DB_RETURN_IF_ERROR(scan.close());
  if (groupBy.asLiteralFor) hash->keyType_ = *groupBy.asLiteralFor;
  out = std::move(hash);
  return Status::ok();
}

const std::vector<uint32_t>* JoinHash::rowsFor(std::string_view text) const {
  if (groups_.empty()) return nullptr;
  const std::optional<std::string> key = literalKey(keyType_, text);
  if (!key) return nullptr;
  auto group = groups_.find(*key);
  return group == groups_.end() ? nullptr : &group->second;
}

}  // namespace db::sql
