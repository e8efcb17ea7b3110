// The table scan; see TableScan.h.
#include "db/sql/TableScan.h"

#include "db/pagestore/Format.h"
#include "db/tree/Keys.h"

namespace db::sql {

TableScan::TableScan(pagestore::DatabaseFile& file, std::shared_ptr<const TableInfo> table, Filter filter,
                     std::vector<uint8_t> fieldColumns)
    : file_(file), table_(std::move(table)), filter_(std::move(filter)), fieldColumns_(std::move(fieldColumns)) {}

TableScan::~TableScan() {
  ignoreStatus(close(), "owners close the scan to hear the outcome; only a scan an error already ended is left");
}

Status TableScan::beginPass() {
  if (!cursor_) {
    DB_RETURN_IF_ERROR(tree::TreeCursor::open(file_, table_->treeName(), table_->key, std::nullopt, cursor_));
    if (!cursor_) {
      ended_ = true;
      return Status::error(db::code::kDamaged, "The tree of table " + table_->name + " is missing");
    }
  }
  begun_ = true;
  if (refuseEqualKeys_) cursor_->refuseEqualKeys();
  pass_.changes = file_.rowChangeCount();
  // The literals as they stand now (a join binds them before it starts the scan again).
  range_ = keyRange(*table_, filter_);
  return Status::ok();
}

Status TableScan::endPass() {
  ended_ = true;
  whole_ = true;
  // Writes the rows it held back, as the end of a walk does; the cursor stays for a pass begun again.
  Status written;
  return cursor_->rewind(&written) ? written : Status::ok();
}

Status TableScan::next(bool* found) {
  *found = false;
  if (ended_) return Status::ok();
  if (!begun_) {
    DB_RETURN_IF_ERROR(beginPass());
    if (range_ && range_->none) return endPass();
    if (range_ && !range_->low.empty() && !following_) DB_RETURN_IF_ERROR(cursor_->seek(range_->low, nullptr));
  }
  // A change since the pass began (by this cursor or another) ends the following: the walk
  // goes on from the row it stands on, as a walk from the start would.
  if (following_ && file_.rowChangeCount() != following_->changes) following_.reset();
  if (following_) return nextFollowed(found);
  while (true) {
    Status moved = cursor_->next(found);
    if (!moved || !*found) {
      ended_ = true;  // the tree cursor has ended and written its deferred rows
      whole_ = moved.isOk();
      *found = false;
      return moved;
    }
    if (filter_.accepts(*cursor_)) {
      remember();
      return Status::ok();
    }
    // Every row the filter accepts lies within the range: only a refused one may be past its end.
    if (range_ && range_->high) {
      currentKey(scratchKey_, range_->high->size());
      if (range_->beyond(scratchKey_)) {
        *found = false;
        return endPass();
      }
    }
  }
}

void TableScan::currentKey(std::string& key, size_t enough) const {
  key.clear();
  if (table_->key.empty()) {
    key = tree::rowIdKey(cursor_->rowId());
    return;
  }
  for (uint8_t column : table_->key) {
    if (key.size() >= enough) return;
    const tree::ColumnView value = cursor_->column(column);
    tree::appendKeyPiece(key, value.type, value.bytes);
  }
}

Status TableScan::resumeAfter(std::string key, uint32_t rowId) {
  Status closed = restart();
  if (!closed) return closed;
  DB_RETURN_IF_ERROR(beginPass());
  cursor_->resumeAfter(std::move(key), rowId);
  return Status::ok();
}

void TableScan::remember() {
  if (!remembering_) return;
  if (pass_.rows.size() == kMostRemembered) {
    remembering_ = false;
    pass_.rows.clear();
    return;
  }
  std::string key;
  currentKey(key);
  pass_.rows.emplace_back(cursor_->rowId(), std::move(key));
}

// The next row of the pass followed: sought by its key, then found by its row ID among the
// entries with that key.
Status TableScan::nextFollowed(bool* found) {
  if (followed_ == following_->rows.size()) return endPass();
  const auto& [rowId, key] = following_->rows[followed_++];
  const auto lost = [this, found] {  // not where the pass left it: the file is not what it was
    ended_ = true;
    *found = false;
    return Status::error(db::code::kDamaged, "A row of table " + table_->name + " could not be found again");
  };
  bool equal = false;
  DB_RETURN_IF_ERROR(cursor_->seek(key, &equal));
  std::string current;
  for (;;) {
    DB_RETURN_IF_ERROR(cursor_->next(found));
    if (!*found) return lost();
    if (cursor_->rowId() == rowId) break;
    // Only rows of the same key may lie before it.
    if (table_->key.empty()) return lost();
    currentKey(current);
    if (current != key) return lost();
  }
  if (!filter_.accepts(*cursor_)) return lost();
  remember();
  return Status::ok();
}

std::optional<TableScan::Pass> TableScan::wholePass() const {
  if (!whole_ || !remembering_ || file_.rowChangeCount() != pass_.changes) return std::nullopt;
  return pass_;
}

void TableScan::follow(Pass pass) { following_ = std::move(pass); }

Status TableScan::close() {
  Status closed;
  // Also after an error ended the scan: rows its cursor still holds back are written now,
  // and the caller hears whether they could be.
  if (cursor_) closed = cursor_->close();
  ended_ = true;
  return closed;
}

Status TableScan::restart() {
  // The tree cursor is kept for the next pass: a join level begins again for every outer row.
  Status closed;
  if (!cursor_ || !cursor_->rewind(&closed)) {
    closed = close();
    cursor_.reset();
  }
  begun_ = false;
  ended_ = false;
  pass_ = {};
  remembering_ = true;
  whole_ = false;
  following_.reset();
  followed_ = 0;
  range_.reset();
  return closed;
}

}  // namespace db::sql
