// A scan of one user table in key order, passing only the rows its filter accepts. It is
// the row source of a one-table result and one level of a join; a one-table result edits
// and deletes its rows through the scan's tree cursor.
#pragma once

#include <memory>
#include <vector>

#include "db/pagestore/DatabaseFile.h"
#include "db/sql/Catalog.h"
#include "db/sql/Filter.h"
#include "db/sql/RowSource.h"
#include "db/tree/Tree.h"

namespace db::sql {

class TableScan final : public RowSource {
 public:
  // `fieldColumns`: the column id of each field this source gives.
  TableScan(pagestore::DatabaseFile& file, std::shared_ptr<const TableInfo> table, Filter filter,
            std::vector<uint8_t> fieldColumns = {});
  ~TableScan() override;

  Status next(bool* found) override;
  tree::ColumnView value(size_t field) const override { return column(fieldColumns_[field]); }
  Status close() override;
  // Ends the scan so that the next call of next() begins again at the first row.
  Status restart();

  tree::ColumnView column(uint8_t id) const {
    return cursor_ && !ended_ ? cursor_->column(id) : tree::ColumnView{};
  }
  tree::TreeCursor& cursor() { return *cursor_; }
  const TableInfo& table() const { return *table_; }
  Filter& filter() { return filter_; }
  uint8_t fieldColumn(size_t field) const { return fieldColumns_[field]; }

 private:
  pagestore::DatabaseFile& file_;
  std::shared_ptr<const TableInfo> table_;
  Filter filter_;
  std::vector<uint8_t> fieldColumns_;
  std::unique_ptr<tree::TreeCursor> cursor_;
  bool ended_ = false;
};

}  // namespace db::sql
