// Sorted results; see SortedSource.h.
#include "db/sql/SortedSource.h"

#include "db/PeriodicTask.h"

namespace db::sql {

SortedSource::SortedSource(std::unique_ptr<RowSource> input, size_t fieldCount, std::vector<SortKey> keys)
    : input_(std::move(input)), fieldCount_(fieldCount), sorter_(fieldCount, std::move(keys)) {}

Status SortedSource::sortInput() {
  for (bool found = true;;) {
    DB_RETURN_IF_ERROR(input_->next(&found));
    if (!found) break;
    row_.resize(fieldCount_);
    // These views need to last only until add(), which copies their bytes into the sorter's record
    // before the input moves on.
    for (size_t field = 0; field < fieldCount_; ++field) row_[field] = input_->value(field);
    DB_RETURN_IF_ERROR(sorter_.add(row_));
    runPeriodicTask();
  }
  Status closed = input_->close();
  // A null input_ tells next() that sorting has begun, and keeps close() from closing the input
  // again. It is dropped before the status is looked at, so this also holds when closing failed.
  input_.reset();
  DB_RETURN_IF_ERROR(closed);
  return sorter_.finish();
}

Status SortedSource::next(bool* found) {
  *found = false;
  if (ended_) return Status::ok();
  if (input_) {
    Status sorted = sortInput();
    if (!sorted) {
      ended_ = true;
      return sorted;
    }
  }
  DB_RETURN_IF_ERROR(sorter_.next(found));
  // Once the sorter runs out, later calls return at the top without asking it again.
  ended_ = !*found;
  return Status::ok();
}

Status SortedSource::close() {
  ended_ = true;
  if (!input_) return Status::ok();
  Status closed = input_->close();
  input_.reset();
  return closed;
}

}  // namespace db::sql
