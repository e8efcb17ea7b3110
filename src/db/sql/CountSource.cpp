// The counted result; see CountSource.h.
#include "db/sql/CountSource.h"

#include "db/sql/Conversions.h"
#include "db/tree/RowCount.h"

namespace db::sql {

CountSource::CountSource(pagestore::DatabaseFile& file, std::shared_ptr<const TableInfo> table, size_t fieldCount,
                         std::function<std::unique_ptr<RowSource>()> walked)
    : file_(file), table_(std::move(table)), fieldCount_(fieldCount), walked_(std::move(walked)) {}

Status CountSource::next(bool* found) {
  *found = false;
  if (walk_) return walk_->next(found);
  if (given_) return Status::ok();
  given_ = true;
  int64_t rows = 0;
  bool counted = false;
  DB_RETURN_IF_ERROR(tree::countLiveRows(file_, table_->treeName(), &rows, &counted));
  if (!counted) {
    walk_ = walked_();
    return walk_->next(found);
  }
  count_ = integerValue(int32_t(rows));  // as the grouped result counts
  *found = rows > 0;
  return Status::ok();
}

tree::ColumnView CountSource::value(size_t field) const {
  if (walk_) return walk_->value(field);
  return field < fieldCount_ ? count_.view() : tree::ColumnView{};
}

Status CountSource::close() { return walk_ ? walk_->close() : Status::ok(); }

}  // namespace db::sql
