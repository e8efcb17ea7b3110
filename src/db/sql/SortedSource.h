// A sorted result: reads every row of its input first (running the periodic task after
// each), sorts them with the budgeted sorter and then gives them in order.
#pragma once

#include <memory>
#include <vector>

#include "db/sql/RowSource.h"
#include "db/sql/Sorter.h"

namespace db::sql {

class SortedSource final : public RowSource {
 public:
  SortedSource(std::unique_ptr<RowSource> input, size_t fieldCount, std::vector<SortKey> keys);

  Status next(bool* found) override;
  tree::ColumnView value(size_t field) const override { return sorter_.current()[field]; }
  Status close() override;

 private:
  Status sortInput();

  std::unique_ptr<RowSource> input_;
  size_t fieldCount_;
  Sorter sorter_;
  std::vector<tree::ColumnView> row_;  // the input row being added
  bool ended_ = false;
};

}  // namespace db::sql
