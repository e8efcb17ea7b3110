// The table scan; see TableScan.h.
#include "db/sql/TableScan.h"

namespace db::sql {

TableScan::TableScan(pagestore::DatabaseFile& file, std::shared_ptr<const TableInfo> table, Filter filter,
                     std::vector<uint8_t> fieldColumns)
    : file_(file), table_(std::move(table)), filter_(std::move(filter)), fieldColumns_(std::move(fieldColumns)) {}

TableScan::~TableScan() {
  ignoreStatus(close(), "owners close the scan to hear the outcome; only a scan an error already ended is left");
}

Status TableScan::next(bool* found) {
  *found = false;
  if (ended_) return Status::ok();
  if (!cursor_) {
    DB_RETURN_IF_ERROR(tree::TreeCursor::open(file_, table_->treeName(), table_->key, std::nullopt, cursor_));
    if (!cursor_) {
      ended_ = true;
      return Status::error(db::code::kDamaged, "The tree of table " + table_->name + " is missing");
    }
  }
  while (true) {
    Status moved = cursor_->next(found);
    if (!moved || !*found) {
      ended_ = true;  // the tree cursor has ended and written its deferred rows
      *found = false;
      return moved;
    }
    if (filter_.accepts(*cursor_)) return Status::ok();
  }
}

Status TableScan::close() {
  Status closed;
  // Also after an error ended the scan: rows its cursor still holds back are written now,
  // and the caller hears whether they could be.
  if (cursor_) closed = cursor_->close();
  ended_ = true;
  return closed;
}

Status TableScan::restart() {
  Status closed = close();
  cursor_.reset();
  ended_ = false;
  return closed;
}

}  // namespace db::sql
