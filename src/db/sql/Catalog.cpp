// The table list and the catalog rows behind it; see Catalog.h.
//
// sys$tables rows: integer identifier, varchar name; key (identifier).
// sys$fields rows: integer table identifier, integer ordinal, varchar name, smallint null
// allowed, smallint type, smallint key position (key columns only); key (table, name).
#include "db/sql/Catalog.h"

#include <algorithm>
#include <bitset>
#include <cstdint>

#include "db/pagestore/Format.h"
#include "db/sql/Bytes.h"
#include "db/sql/Conversions.h"
#include "db/sql/Errors.h"
#include "db/sql/TextCompare.h"

namespace db::sql {

namespace type = format::type;
namespace tables = format::tablesColumn;
namespace fields = format::fieldsColumn;

namespace {

// Readers and writers of a catalog tree must use the same key columns in the same order. The table
// identifier leads kFieldsKey, which lets readColumns ask for one table's rows with a key made of
// the identifier alone.
const tree::KeyColumns kTablesKey = {tables::kTableId};
const tree::KeyColumns kFieldsKey = {fields::kTableId, fields::kName};

tree::Item integerItem(uint8_t column, uint32_t value) {
  tree::Item item{column, type::kInteger, ""};
  appendU32(item.value, value);
  return item;
}

tree::Item smallintItem(uint8_t column, uint16_t value) {
  tree::Item item{column, type::kSmallint, ""};
  appendU16(item.value, value);
  return item;
}

tree::Item textItem(uint8_t column, std::string text) { return {column, type::kVarchar, std::move(text)}; }

// A damaged row can hold any number; one that is no 32-bit integer counts as missing.
std::optional<int64_t> integerColumn(const tree::TreeCursor& cursor, uint8_t column) {
  // The range spans signed and unsigned 32-bit values, since identifiers are written from a
  // uint32_t. A caller that casts back to uint32_t gets the same identifier either way: -1 and
  // 4294967295 both give 4294967295. The negated test also turns away NaN, for which both
  // comparisons are false. A fraction is cut off, so 2.7 counts as 2.
  auto number = numericValue(cursor.column(column));
  if (!number || !(*number >= double(INT32_MIN) && *number <= double(UINT32_MAX))) return std::nullopt;
  return int64_t(*number);
}

Status damaged(const std::string& what) { return Status::error(db::code::kDamaged, "The table list is damaged: " + what); }

bool storable(uint8_t columnType) {
  switch (columnType) {
    case type::kSmallint: case type::kInteger: case type::kVarchar: case type::kFloat: case type::kDouble:
    case type::kDate: case type::kTime: case type::kBoolean: case type::kLongVarchar: case type::kLongVarbinary:
      return true;
    default:
      return false;
  }
}

// The sys$fields row of one column.
Status fieldRow(uint32_t tableId, uint8_t ordinal, const ColumnDefinition& column, int keyPosition,
                std::string& image) {
  std::vector<tree::Item> items = {
      integerItem(fields::kTableId, tableId),
      integerItem(fields::kOrdinal, ordinal),
      textItem(fields::kName, column.name),
      smallintItem(fields::kNullAllowed, column.notNull ? 0 : 1),
      smallintItem(fields::kType, column.type),
  };
  // A column outside the key gets no item at all; readColumns takes the missing item as position
  // 0.
  if (keyPosition > 0) items.push_back(smallintItem(fields::kKeyPosition, uint16_t(keyPosition)));
  return tree::buildRowImage(items, image);
}

Status insertFieldRows(pagestore::DatabaseFile& file, const std::vector<std::string>& rows) {
  for (const std::string& row : rows) {
    DB_RETURN_IF_ERROR(tree::insertRow(file, format::kFieldsTree, row, kFieldsKey, true));
  }
  return Status::ok();
}

}  // namespace

// The pointer leads into `columns`, so it holds only while this TableInfo lives and its columns
// are not changed.
const ColumnInfo* TableInfo::find(std::string_view column) const {
  for (const ColumnInfo& info : columns) {
    if (equalsIgnoringCase(info.name, column)) return &info;
  }
  return nullptr;
}

Status Catalog::readColumns(pagestore::DatabaseFile& file, TableInfo& table) {
  table.columns.clear();
  table.key.clear();
  std::unique_ptr<tree::TreeCursor> cursor;
  DB_RETURN_IF_ERROR(tree::TreeCursor::open(file, format::kFieldsTree, kFieldsKey,
                                            tree::encodeKey({integerItem(fields::kTableId, table.id)}), cursor));
  if (!cursor) return Status::ok();
  std::vector<std::pair<int, uint8_t>> keyColumns;  // (position, ordinal)
  std::bitset<256> ordinals;  // a row holds one item a column: two columns of one ordinal would write two
  for (bool found = true;;) {
    DB_RETURN_IF_ERROR(cursor->next(&found));
    if (!found) break;
    auto ordinal = integerColumn(*cursor, fields::kOrdinal);
    tree::ColumnView name = cursor->column(fields::kName);
    if (!ordinal || *ordinal < 0 || *ordinal > 255 || name.type != type::kVarchar) {
      return damaged("a column of table " + table.name + " has no ordinal or name");
    }
    if (ordinals.test(size_t(*ordinal))) return damaged("table " + table.name + " has two columns of ordinal " + std::to_string(*ordinal));
    ordinals.set(size_t(*ordinal));
    ColumnInfo column;
    column.id = uint8_t(*ordinal);
    column.name.assign(name.bytes);
    column.nullAllowed = integerColumn(*cursor, fields::kNullAllowed).value_or(1) != 0;
    column.type = uint8_t(std::clamp<int64_t>(integerColumn(*cursor, fields::kType).value_or(kNoType), 0, kNoType));
    column.keyPosition = int(integerColumn(*cursor, fields::kKeyPosition).value_or(0));
    if (column.keyPosition > 0) keyColumns.emplace_back(column.keyPosition, column.id);
    table.columns.push_back(std::move(column));
  }
  std::sort(keyColumns.begin(), keyColumns.end());
  for (const auto& [position, ordinal] : keyColumns) table.key.push_back(ordinal);
  return Status::ok();
}

// Gathers the tables in a local list and assigns tables_ only once every column has been read, so
// a failed load leaves the previous list in place.
Status Catalog::load(pagestore::DatabaseFile& file) {
  std::vector<std::shared_ptr<TableInfo>> tables;
  std::unique_ptr<tree::TreeCursor> cursor;
  DB_RETURN_IF_ERROR(tree::TreeCursor::open(file, format::kTablesTree, kTablesKey, std::nullopt, cursor));
  if (cursor) {
    for (bool found = true;;) {
      DB_RETURN_IF_ERROR(cursor->next(&found));
      if (!found) break;
      auto id = integerColumn(*cursor, tables::kTableId);
      tree::ColumnView name = cursor->column(tables::kName);
      if (!id || name.type != type::kVarchar) return damaged("a table has no identifier or name");
      auto table = std::make_shared<TableInfo>();
      table->id = uint32_t(*id);
      table->name.assign(name.bytes);
      tables.push_back(std::move(table));
    }
    DB_RETURN_IF_ERROR(cursor->close());
  }
  for (auto& table : tables) DB_RETURN_IF_ERROR(readColumns(file, *table));
  tables_.assign(tables.begin(), tables.end());
  return Status::ok();
}

// The caller shares ownership: what it holds stays alive and unchanged even after addColumn puts a
// new TableInfo in the list.
std::shared_ptr<const TableInfo> Catalog::find(std::string_view name) const {
  for (const auto& table : tables_) {
    if (equalsIgnoringCase(table->name, name)) return table;
  }
  return nullptr;
}

Status Catalog::createTable(pagestore::DatabaseFile& file, const CreateTableStatement& create) {
  const std::string& name = create.table;
  if (find(name)) return Status::error(err::kTableExists, "Unable to create " + name + " because it already exists");
  // Every check comes before the first write, so a refused table leaves nothing behind.
  for (const ColumnDefinition& column : create.columns) {
    if (!storable(column.type)) {
      return Status::error(err::kUnsupportedType, "Unable to create " + name + " because an unsupported column type was used");
    }
  }
  // Names are part of the sys$fields key, so two equal ones would give two rows the same key;
  // hence the key violation error.
  for (size_t i = 0; i < create.columns.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (create.columns[i].name == create.columns[j].name) return primaryKeyViolation();
    }
  }
  uint32_t tableId = file.takeRowId();
  std::string tableRow;
  DB_RETURN_IF_ERROR(tree::buildRowImage({integerItem(tables::kTableId, tableId), textItem(tables::kName, name)}, tableRow));
  std::vector<std::string> fieldRows(create.columns.size());
  for (size_t i = 0; i < create.columns.size(); ++i) {
    // `primaryKey` holds column indexes in key order, and the stored position counts from 1. With
    // {2, 0}, column 2 gets position 1, column 0 gets 2, and column 1 gets 0, meaning not in the
    // key.
    auto key = std::find(create.primaryKey.begin(), create.primaryKey.end(), i);
    int keyPosition = key == create.primaryKey.end() ? 0 : int(key - create.primaryKey.begin()) + 1;
    DB_RETURN_IF_ERROR(fieldRow(tableId, uint8_t(i), create.columns[i], keyPosition, fieldRows[i]));
  }
  // The table's own tree is named by its identifier in decimal, so table 42 lives in tree "42".
  if (!tree::createTree(file, std::to_string(tableId)).isOk()) {
    return Status::error(err::kCreateFailed, "Unable to create " + name + " due to an internal error");
  }
  DB_RETURN_IF_ERROR(tree::insertRow(file, format::kTablesTree, tableRow, kTablesKey, true));
  DB_RETURN_IF_ERROR(insertFieldRows(file, fieldRows));
  auto table = std::make_shared<TableInfo>();
  table->id = tableId;
  table->name = name;
  // Reading the rows back gives the entry the same form and column order that load would give it.
  DB_RETURN_IF_ERROR(readColumns(file, *table));
  tables_.push_back(std::move(table));
  return Status::ok();
}

Status Catalog::addColumn(pagestore::DatabaseFile& file, const AlterAddStatement& alter) {
  const std::string& column = alter.column.name;
  auto table = find(alter.table);
  if (!table) {
    return Status::error(err::kTableOperation,
                         "Unable to add column " + column + " because table '" + alter.table + "' doesn't exist");
  }
  if (!storable(alter.column.type)) {
    return Status::error(err::kUnsupportedType, "Unable to add " + column + " because an unsupported  type was used");
  }
  // The new column takes the lowest free ordinal: with 0, 1 and 3 in use it gets 2. Its key
  // position is 0, so an added column never joins the primary key.
  std::vector<bool> used(256, false);
  for (const ColumnInfo& info : table->columns) used[info.id] = true;
  auto free = std::find(used.begin(), used.end(), false);
  if (free == used.end()) return invalid("Too many columns");
  std::string row;
  DB_RETURN_IF_ERROR(fieldRow(table->id, uint8_t(free - used.begin()), alter.column, 0, row));
  DB_RETURN_IF_ERROR(insertFieldRows(file, {row}));
  // Works on a copy because others may hold the current TableInfo. The list entry, matched by
  // pointer, is swapped only after the columns have been read back, so an error before that leaves
  // the list as it was.
  auto changed = std::make_shared<TableInfo>(*table);
  DB_RETURN_IF_ERROR(readColumns(file, *changed));
  std::replace(tables_.begin(), tables_.end(), table, std::shared_ptr<const TableInfo>(changed));
  return Status::ok();
}

}  // namespace db::sql
