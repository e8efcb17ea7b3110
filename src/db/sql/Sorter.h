// The ORDER BY sorter. Each row becomes one record: its sort key (SortKeys.h) and its fields.
// Records gather in memory while their bytes stay within the budget; a record that would
// pass it first sends the gathered ones, sorted, to the run file as one run. At the end the
// runs are merged — in several passes when there are more runs than the budget lets be read
// at once — and read in order. Records sort by the bytes of their keys; the sort keeps rows
// with equal keys in the order they came, and the merge prefers the earlier run, so the
// whole sort is stable. Rows that come in order, or in reverse order, are not sorted again:
// a walk of a table in its key order gives an ORDER BY of the key without the sort, and its
// runs are read one after another (from the last, in reverse order) without a merge.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/pagestore/Limits.h"
#include "db/pagestore/Status.h"
#include "db/sql/RunFile.h"
#include "db/sql/SortKeys.h"

namespace db::sql {

class Sorter {
 public:
  // `budget`: bytes of records in memory.
  Sorter(size_t fieldCount, std::vector<SortKey> keys, size_t budget = limits().sortBytes);
  ~Sorter();

  // Adds a row: its fields, as views that need to last only for this call.
  Status add(const std::vector<tree::ColumnView>& fields);
  Status finish();  // after the last add; then next() walks the rows in order
  Status next(bool* found);
  // The fields of the current row; valid until the next call of next().
  const std::vector<tree::ColumnView>& current() const { return current_; }

 private:
  class Merge;
  // Notes whether the list (and the runs), with a record of `key` added, are still in order or
  // in reverse order.
  void noteOrder(std::string_view key);
  void sortList();
  Status writeRun();
  // Merges groups of `fanIn` runs into the runs of a new file.
  Status mergePass(size_t fanIn);
  void show(std::string_view record);  // makes the record the current row
  std::string_view recordAt(uint32_t offset) const;  // of a record in memory
  Status readNextRun();  // of runs read one after another

  std::vector<SortKey> keys_;
  size_t budget_;
  std::string records_;                 // in memory, in the order they came
  std::vector<uint32_t> list_;          // offsets of the records in memory, sorted by finish
  bool ascending_ = true, descending_ = true;  // how the keys of the list's records came
  bool ties_ = false;                          // two records in a row with equal keys
  // Whether every run so far came in order, each one's keys from the last key of the one
  // before on; or in reverse order, each one's keys all below the last key of the one before.
  bool runsInOrder_ = true, runsInReverse_ = true;
  std::string lastKeyOfRuns_;  // of the last record sent to a run
  std::string key_;            // of the record being added
  size_t readBuffer_ = 0;      // runs read one after another: the buffer of each, else 0
  size_t runsRead_ = 0;
  size_t largestRecord_ = 0;
  std::unique_ptr<RunFile> file_;
  std::vector<Run> runs_;
  std::unique_ptr<Merge> merge_;  // the last pass, read row by row
  size_t nextInList_ = 0;
  std::vector<tree::ColumnView> current_;
};

}  // namespace db::sql
