// The rows of a schema cursor (the table list, or one table's columns), made in full when
// the cursor is made.
#pragma once

#include <vector>

#include "db/sql/Row.h"
#include "db/sql/RowSource.h"

namespace db::sql {

class SchemaSource final : public RowSource {
 public:
  explicit SchemaSource(std::vector<Row> rows) : rows_(std::move(rows)) {}

  Status next(bool* found) override {
    *found = next_ < rows_.size();
    if (*found) current_ = next_++;
    return Status::ok();
  }
  tree::ColumnView value(size_t field) const override { return rows_[current_][field].view(); }

 private:
  std::vector<Row> rows_;
  size_t next_ = 0;
  size_t current_ = 0;
};

}  // namespace db::sql
