// The ORDER BY sorter. Rows gather in a sorted list while the size of their field values
// stays within the budget; a row that would pass it merges the list with the run written so
// far into a new run file, and the list starts again. Each row enters the list before the
// first row it does not exceed, and a merge writes a run row first only when the list row
// compares greater, so rows that compare equal — or cannot be compared — keep their order.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "db/Status.h"
#include "db/sql/Row.h"
#include "db/sql/RunFile.h"

namespace db::sql {

constexpr size_t kSortBudget = 64000;

class Sorter {
 public:
  Sorter(size_t fieldCount, std::vector<SortKey> keys, size_t budget = kSortBudget);

  Status add(Row row);
  Status finish();  // after the last add; then next() walks the rows in order
  Status next(bool* found);
  const Row& current() const { return current_; }

 private:
  void insert(Row row);
  Status spill();  // merges the list into a new run file
  static size_t sizeOf(const Row& row);

  size_t fieldCount_;
  std::vector<SortKey> keys_;
  size_t budget_;
  std::vector<Row> list_;
  size_t listSize_ = 0;
  // Rows of one comparable shape keep a consistent order, so their place is found by halving.
  std::optional<std::vector<uint8_t>> listShape_;
  std::unique_ptr<RunFile> run_;
  size_t nextInList_ = 0;
  Row current_;
};

}  // namespace db::sql
