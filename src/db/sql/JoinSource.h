// Several FROM tables as nested loops in the order written, the first table outermost. Each
// level's scan tests the predicates that concern its table; a comparison with a column of
// an earlier table takes that column's current value as its literal, bound again whenever
// the earlier level moves to another row.
#pragma once

#include <memory>
#include <vector>

#include "db/pagestore/DatabaseFile.h"
#include "db/sql/RowSource.h"
#include "db/sql/TableScan.h"

namespace db::sql {

struct FieldRef {
  size_t level;
  uint8_t column;
};

// Predicate `predicate` of level `target`'s filter reads its literal from `source`.
struct LiteralBinding {
  size_t target;
  size_t predicate;
  FieldRef source;
  bool sourceExists;  // false when the earlier table lacks the column: its text is empty
};

class JoinSource final : public RowSource {
 public:
  JoinSource(pagestore::DatabaseFile& file, std::vector<std::unique_ptr<TableScan>> levels,
             std::vector<FieldRef> fields, std::vector<LiteralBinding> bindings);

  Status next(bool* found) override;
  tree::ColumnView value(size_t field) const override;
  Status close() override;

 private:
  Status bindFrom(size_t level);  // fails when a long value cannot be read

  pagestore::DatabaseFile& file_;
  std::vector<std::unique_ptr<TableScan>> levels_;
  std::vector<FieldRef> fields_;
  std::vector<LiteralBinding> bindings_;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace db::sql
