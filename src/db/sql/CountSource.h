// The result of `SELECT COUNT(*), … FROM t` with neither condition nor GROUP BY: one row whose
// every field is the number of t's live rows, counted from the leaves' entries
// (tree/RowCount.h) instead of read row by row. Like the grouped result it stands for, it gives
// no row when the table has none. A table whose tree the count cannot read leaf by leaf is
// read by the grouped result itself, which `walked` makes.
#pragma once

#include <functional>
#include <memory>

#include "db/pagestore/DatabaseFile.h"
#include "db/sql/Catalog.h"
#include "db/sql/Row.h"
#include "db/sql/RowSource.h"

namespace db::sql {

class CountSource final : public RowSource {
 public:
  CountSource(pagestore::DatabaseFile& file, std::shared_ptr<const TableInfo> table, size_t fieldCount,
              std::function<std::unique_ptr<RowSource>()> walked);

  Status next(bool* found) override;
  tree::ColumnView value(size_t field) const override;
  Status close() override;

 private:
  pagestore::DatabaseFile& file_;
  std::shared_ptr<const TableInfo> table_;
  size_t fieldCount_;
  std::function<std::unique_ptr<RowSource>()> walked_;
  std::unique_ptr<RowSource> walk_;  // when the count gave way to the grouped result
  bool given_ = false;
  Value count_;
};

}  // namespace db::sql
