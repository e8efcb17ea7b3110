// A grouped result: one row per run of input rows whose group field has the same bytes
// (all input rows form one group without GROUP BY). Plain fields take the group's first
// row; COUNT(*) counts its rows (an integer); SUM, AVG, MIN and MAX are doubles over the
// group's numeric values, 0 when it has none. An empty input gives no row at all.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "db/sql/Row.h"
#include "db/sql/RowSource.h"

namespace db::sql {

struct GroupOutput {
  enum class Kind { First, Count, Min, Max, Sum, Avg };
  Kind kind;
  size_t inputField;  // unused for Count
};

class GroupedSource final : public RowSource {
 public:
  // The input gives `inputFieldCount` fields, already ordered on `groupField` when set.
  GroupedSource(std::unique_ptr<RowSource> input, size_t inputFieldCount, std::optional<size_t> groupField,
                std::vector<GroupOutput> outputs);

  Status next(bool* found) override;
  tree::ColumnView value(size_t field) const override { return current_[field].view(); }
  Status close() override;

 private:
  struct Totals {
    double sum = 0, min = 0, max = 0;
    size_t values = 0;
  };
  Status readInput(bool* found);
  bool onlyCounts() const;  // COUNT(*) alone, without GROUP BY
  void addCurrent(std::vector<Totals>& totals) const;  // the input's current row
  Row result(const Row& first, size_t rows, const std::vector<Totals>& totals) const;

  std::unique_ptr<RowSource> input_;
  size_t inputFieldCount_;
  std::optional<size_t> groupField_;
  std::vector<GroupOutput> outputs_;
  std::optional<Row> nextGroupStart_;  // the row that ended the previous group
  std::vector<Totals> nextGroupTotals_;  // and its values, counted when it was read
  bool inputEnded_ = false;
  Row current_;
};

}  // namespace db::sql
