// The ORDER BY sorter. Rows gather in memory while the size of their field values stays
// within the budget (64,000 bytes); a row that would pass it first sends the gathered rows,
// sorted, to the run file as one run. At the end the runs are merged — several passes when
// there are more runs than the budget lets be open at once — and read in order. Sorting is
// stable and the merge prefers the earlier run, so rows that tie keep the order they came in.
#pragma once

#include <memory>
#include <vector>

#include "db/Status.h"
#include "db/sql/Row.h"
#include "db/sql/RunFile.h"

namespace db::sql {

constexpr size_t kSortBudget = 64000;

class Sorter {
 public:
  Sorter(size_t fieldCount, std::vector<SortKey> keys, size_t budget = kSortBudget);
  ~Sorter();

  Status add(Row row);
  Status finish();  // after the last add; then next() walks the rows in order
  Status next(bool* found);
  const Row& current() const { return current_; }

 private:
  class Merge;
  void sortList();
  Status writeRun();
  // Merges groups of `fanIn` runs into the runs of a new file.
  Status mergePass(size_t fanIn);
  static size_t sizeOf(const Row& row);

  size_t fieldCount_;
  std::vector<SortKey> keys_;
  size_t budget_;
  std::vector<Row> list_;
  size_t listSize_ = 0;
  size_t largestRow_ = 1;
  std::unique_ptr<RunFile> file_;
  std::vector<Run> runs_;
  std::unique_ptr<Merge> merge_;  // the last pass, read row by row
  size_t nextInList_ = 0;
  Row current_;
};

}  // namespace db::sql
