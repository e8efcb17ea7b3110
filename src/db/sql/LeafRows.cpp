// A whole scan read from copies of the leaves; see LeafRows.h.
#include "db/sql/LeafRows.h"

#include "db/sql/KeyRange.h"
#include "db/sql/RowKey.h"
#include "db/tree/LeafReading.h"
#include "db/tree/RowItems.h"

namespace db::sql {

bool LeafRows::suits(TableScan& scan) { return !keyRange(scan.table(), scan.filter()); }

Status LeafRows::next(bool* found) {
  *found = false;
  if (ended_) return Status::ok();
  if (!begun_) {
    begun_ = true;
    changes_ = file_.rowChangeCount();
    DB_RETURN_IF_ERROR(tree::TableLeaves::open(file_, scan_.table().treeName(), leaves_));
    if (!leaves_) DB_RETURN_IF_ERROR(toScan());  // the scan tells that the tree is missing
  }
  if (!onScan_ && file_.rowChangeCount() != changes_) DB_RETURN_IF_ERROR(toScan());
  if (onScan_) return scan_.next(found);
  for (;;) {
    while (image_ && offset_ < used_) {
      const std::string_view entry = tree::entryAt(image_, offset_);
      offset_ += uint32_t(entry.size());
      if (!tree::LeafEntry(entry).live()) continue;
      current_ = Entry{entry};
      if (!tree::itemsSound(entry)) return tree::damagedRow(entry);
      if (scan_.filter().accepts(*current_)) {
        *found = true;
        return Status::ok();
      }
    }
    bool interior = false;
    DB_RETURN_IF_ERROR(nextLeaf(&interior));
    if (interior) {
      DB_RETURN_IF_ERROR(toScan());
      return scan_.next(found);
    }
    if (!image_) {
      ended_ = true;
      return Status::ok();
    }
  }
}

Status LeafRows::nextLeaf(bool* interior) {
  if (current_) {
    const uint32_t rowId = tree::LeafEntry(current_->bytes).rowId();
    passed_.emplace(rowKey(scan_.table().key, rowId, *current_), rowId);
    current_.reset();
  }
  DB_RETURN_IF_ERROR(leaves_->next(&image_, interior));
  offset_ = 0;
  used_ = image_ ? pagestore::page::used(image_) : 0;
  return Status::ok();
}

Status LeafRows::toScan() {
  onScan_ = true;
  if (current_) {
    const uint32_t rowId = tree::LeafEntry(current_->bytes).rowId();
    passed_.emplace(rowKey(scan_.table().key, rowId, *current_), rowId);
  }
  current_.reset();
  if (!passed_) return Status::ok();  // from the first row
  return scan_.resumeAfter(std::move(passed_->first), passed_->second);
}

tree::ColumnView LeafRows::column(uint8_t id) const {
  if (onScan_) return scan_.column(id);
  return current_ ? current_->column(id) : tree::ColumnView{};
}

}  // namespace db::sql
