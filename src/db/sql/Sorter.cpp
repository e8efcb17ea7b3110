// The ORDER BY sorter; see Sorter.h.
#include "db/sql/Sorter.h"

#include <algorithm>

namespace db::sql {

Sorter::Sorter(size_t fieldCount, std::vector<SortKey> keys, size_t budget)
    : fieldCount_(fieldCount), keys_(std::move(keys)), budget_(budget), current_(fieldCount) {}

// A value is counted with its bytes and four bytes for its type and length, so that rows of
// empty values are counted too.
size_t Sorter::sizeOf(const Row& row) {
  size_t size = 0;
  for (const Value& value : row) size += value.bytes.size() + 4;
  return size;
}

Status Sorter::add(Row row) {
  size_t size = sizeOf(row);
  if (!list_.empty() && listSize_ + size > budget_) DB_RETURN_IF_ERROR(spill());
  listSize_ += size;
  insert(std::move(row));
  return Status::ok();
}

void Sorter::insert(Row row) {
  auto shape = comparableShape(row);
  if (list_.empty()) listShape_ = shape;
  auto exceeds = [&](const Row& listed) { return compareRows(row, listed, keys_) > 0; };
  std::vector<Row>::iterator place;
  if (listShape_ && shape == listShape_) {
    place = std::partition_point(list_.begin(), list_.end(), exceeds);
  } else {
    listShape_.reset();
    place = std::find_if_not(list_.begin(), list_.end(), exceeds);
  }
  list_.insert(place, std::move(row));
}

Status Sorter::spill() {
  auto merged = std::make_unique<RunFile>();
  DB_RETURN_IF_ERROR(merged->create());
  Row runRow(fieldCount_);
  bool haveRunRow = false;
  if (run_) {
    DB_RETURN_IF_ERROR(run_->rewind());
    DB_RETURN_IF_ERROR(run_->read(runRow, &haveRunRow));
  }
  for (const Row& listed : list_) {
    while (haveRunRow && compareRows(listed, runRow, keys_) > 0) {
      DB_RETURN_IF_ERROR(merged->write(runRow));
      DB_RETURN_IF_ERROR(run_->read(runRow, &haveRunRow));
    }
    DB_RETURN_IF_ERROR(merged->write(listed));
  }
  while (haveRunRow) {
    DB_RETURN_IF_ERROR(merged->write(runRow));
    DB_RETURN_IF_ERROR(run_->read(runRow, &haveRunRow));
  }
  run_ = std::move(merged);  // the previous run file is removed here
  list_.clear();
  listSize_ = 0;
  return Status::ok();
}

Status Sorter::finish() {
  if (!run_) return Status::ok();  // every row fitted: the list is the result
  if (!list_.empty()) DB_RETURN_IF_ERROR(spill());
  return run_->rewind();
}

Status Sorter::next(bool* found) {
  if (run_) return run_->read(current_, found);
  *found = nextInList_ < list_.size();
  if (*found) current_ = std::move(list_[nextInList_++]);
  return Status::ok();
}

}  // namespace db::sql
