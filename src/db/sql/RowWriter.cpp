// Writing rows; see RowWriter.h.
#include "db/sql/RowWriter.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "db/pagestore/Format.h"
#include "db/sql/Bytes.h"
#include "db/sql/Conversions.h"
#include "db/sql/Errors.h"
#include "db/sql/TextCompare.h"

namespace db::sql {

namespace type = format::type;

namespace {

// The error for a text outside its integer column's range.
Status outOfRange(const ColumnInfo& column, std::string_view text) {
  const bool small = column.type == type::kSmallint;
  return Status::error(err::kFormat, "Value '" + std::string(text) + "' is out of range for column " + column.name +
                                         (small ? " (a smallint holds -32768 to 32767)"
                                                : " (an integer holds -2147483648 to 2147483647)"));
}

// The error of a conversion that cannot give the column its value; ok for Ok and LongValue.
Status conversionError(const ColumnInfo& column, std::string_view text, Conversion conversion) {
  switch (conversion) {
    case Conversion::Ok:
    case Conversion::LongValue: return Status::ok();
    case Conversion::InvalidDate: return Status::error(err::kFormat, "Invalid date format");
    case Conversion::InvalidTime: return Status::error(err::kFormat, "Invalid time format");
    case Conversion::OutOfRange: return outOfRange(column, text);
    case Conversion::UnsupportedType: break;
  }
  return Status::error(err::kUnsupportedType, "Unsupported type of column " + column.name);
}

}  // namespace

// The items of a row being written and its long values: texts still to store, then the
// row IDs under which they were stored. Values kept from a row written again, and values
// converted once for many rows, stay where they lie until the image is built.
class NewRow {
 public:
  // For at most `columns` items, one per column: the values added then stay where they are
  // (the items refer to them).
  explicit NewRow(size_t columns) {
    items_.reserve(columns);
    values_.reserve(columns);
  }
  void clear() {
    items_.clear();
    values_.clear();
    longTexts_.clear();
    stored_.clear();
  }

  // Converts `text` by the rule of the column's type and appends its item; *conversion
  // (when given) tells what the rule made of the text.
  Status add(const ColumnInfo& column, std::string_view text, Conversion* conversion = nullptr) {
    std::string bytes;
    const Conversion converted = encodeValue(column.type, text, bytes);
    if (conversion) *conversion = converted;
    DB_RETURN_IF_ERROR(conversionError(column, text, converted));
    if (converted == Conversion::LongValue) return addLong(column, text);
    items_.push_back({column.id, column.type, added(std::move(bytes))});
    return Status::ok();
  }

  // A long value, stored by build.
  Status addLong(const ColumnInfo& column, std::string_view text) {
    longTexts_.emplace_back(values_.size(), std::string(text));
    items_.push_back({column.id, column.type, added(std::string(4, '\0'))});  // the row ID, known once stored
    return Status::ok();
  }

  // `value` must stay where it lies until build.
  void keep(uint8_t column, const tree::ColumnView& value) {
    if (value.type != type::kNone) items_.push_back({column, value.type, value.bytes});
  }

  // Checks the size, stores the long values and builds the final image.
  Status build(pagestore::DatabaseFile& file, std::string& image) {
    DB_RETURN_IF_ERROR(tree::buildRowImage(items_, image));
    if (longTexts_.empty()) return Status::ok();
    for (auto& [value, text] : longTexts_) {
      uint32_t rowId = 0;
      if (!tree::putLongValue(file, text, &rowId).isOk()) return Status::error(err::kBlob, "Error writing BLOB");
      stored_.push_back(rowId);
      std::string& bytes = values_[value];
      bytes.clear();
      appendU32(bytes, rowId);  // as long as it was: the item's view of it holds
    }
    return tree::buildRowImage(items_, image);
  }

  // Deletes the long values stored for a row that is not written after all.
  Status dropLongValues(pagestore::DatabaseFile& file) {
    for (uint32_t rowId : stored_) DB_RETURN_IF_ERROR(tree::deleteLongValue(file, rowId));
    stored_.clear();
    return Status::ok();
  }

 private:
  std::string_view added(std::string bytes) {
    assert(values_.size() < values_.capacity() && "one item per column");
    values_.push_back(std::move(bytes));
    return values_.back();
  }

  std::vector<tree::ItemRef> items_;
  std::vector<std::string> values_;  // of the items added
  std::vector<std::pair<size_t, std::string>> longTexts_;  // by value
  std::vector<uint32_t> stored_;
};

Status insertRow(pagestore::DatabaseFile& file, const TableInfo& table,
                 const std::vector<std::pair<std::string, std::string>>& pairs) {
  auto named = [&](const ColumnInfo& column) {
    return std::any_of(pairs.begin(), pairs.end(), [&](const auto& pair) { return table.find(pair.first) == &column; });
  };
  for (const ColumnInfo& column : table.columns) {
    if (!column.nullAllowed && !named(column)) return Status::error(err::kTableOperation, "NotNull column violation");
  }
  // One item per column: a column named twice takes the later text at the earlier place.
  std::vector<std::pair<const ColumnInfo*, std::string_view>> values;
  for (const auto& [name, text] : pairs) {
    const ColumnInfo* column = table.find(name);
    if (!column) return Status::error(err::kTableOperation, "Unknown column");
    auto same = std::find_if(values.begin(), values.end(), [&](const auto& value) { return value.first == column; });
    if (same != values.end()) {
      same->second = text;
    } else {
      values.emplace_back(column, text);
    }
  }
  NewRow row(values.size());
  for (const auto& [column, text] : values) DB_RETURN_IF_ERROR(row.add(*column, text));
  std::string image;
  DB_RETURN_IF_ERROR(row.build(file, image));
  return tree::insertRow(file, table.treeName(), std::move(image), table.key, !table.key.empty());
}

Status checkValues(const TableInfo& table, const PendingValues& pending) {
  for (const auto& value : pending) {
    auto column = std::find_if(table.columns.begin(), table.columns.end(),
                               [&](const ColumnInfo& c) { return c.id == value.first; });
    std::string bytes;
    if (column != table.columns.end() && encodeValue(column->type, value.second, bytes) == Conversion::OutOfRange)
      return outOfRange(*column, value.second);
  }
  return Status::ok();
}

RowRewriter::RowRewriter(const TableInfo& table, const PendingValues& pending)
    : row_(std::make_unique<NewRow>(table.columns.size())) {
  columns_.reserve(table.columns.size());
  for (const ColumnInfo& column : table.columns) {
    Column& rewritten = columns_.emplace_back();
    rewritten.info = &column;
    longColumns_ = longColumns_ || type::isLong(column.type);
    auto value = std::find_if(pending.rbegin(), pending.rend(), [&](const auto& p) { return p.first == column.id; });
    if (value == pending.rend()) continue;
    rewritten.text = value->second;
    rewritten.conversion = encodeValue(column.type, *rewritten.text, rewritten.bytes);
  }
}

RowRewriter::~RowRewriter() = default;

Status RowRewriter::rewrite(pagestore::DatabaseFile& file, tree::TreeCursor& cursor, bool* replaced) {
  // Never a part of it: every column is kept. Read in place unless long values are stored
  // before the row is replaced (they change another tree).
  std::string_view oldImage;
  DB_RETURN_IF_ERROR(cursor.readRowImage(&oldImage));
  if (longColumns_) oldImage = oldImage_.assign(oldImage);
  std::vector<uint32_t> replacedLongValues;
  NewRow& row = *row_;
  row.clear();
  for (const Column& column : columns_) {
    const ColumnInfo& info = *column.info;
    tree::ColumnView old = tree::columnOf(oldImage, info.id);
    if (!column.text) {
      row.keep(info.id, old);
      continue;
    }
    if (column.conversion == Conversion::InvalidDate || column.conversion == Conversion::InvalidTime) return Status::ok();  // no change
    DB_RETURN_IF_ERROR(conversionError(info, *column.text, column.conversion));
    if (column.conversion == Conversion::LongValue) {
      DB_RETURN_IF_ERROR(row.addLong(info, *column.text));
    } else {
      row.keep(info.id, tree::ColumnView{info.type, column.bytes});
    }
    if (type::isLong(old.type) && old.bytes.size() >= 4) replacedLongValues.push_back(readU32(old.bytes));
  }
  std::string image;
  DB_RETURN_IF_ERROR(row.build(file, image));
  bool rewritten = false;
  DB_RETURN_IF_ERROR(cursor.replaceCurrent(std::move(image), &rewritten));
  if (!rewritten) return row.dropLongValues(file);  // deleted meanwhile: it stays deleted
  if (replaced) *replaced = true;
  for (uint32_t rowId : replacedLongValues) DB_RETURN_IF_ERROR(tree::deleteLongValue(file, rowId));
  return Status::ok();
}

Status updateCurrentRow(pagestore::DatabaseFile& file, const TableInfo& table, tree::TreeCursor& cursor,
                        const PendingValues& pending, bool* replaced) {
  return RowRewriter(table, pending).rewrite(file, cursor, replaced);
}

}  // namespace db::sql
