// A validated SELECT: its FROM tables, its result fields (columns, aggregates, and the
// extra fields ORDER BY needs), where each predicate is tested, and how the row sources are
// stacked: scan or join, then grouping (sorted on the group column first), then sorting.
// open() builds the row sources afresh, which is also how a plain result starts again.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/pagestore/Status.h"
#include "db/pagestore/DatabaseFile.h"
#include "db/sql/Catalog.h"
#include "db/sql/ConditionPlan.h"
#include "db/sql/GroupedSource.h"
#include "db/sql/Row.h"
#include "db/sql/RowSource.h"
#include "db/sql/SortKeys.h"
#include "db/sql/Statement.h"
#include "db/sql/TableScan.h"

namespace db::sql {

class SelectPlan {
 public:
  // Statement errors 202, 203, 205, 206 and 201 ("Invalid column index").
  static Status make(const SelectStatement& select, const Catalog& catalog, std::shared_ptr<const SelectPlan>& out);

  // A fresh row source; *editScan is the scan of a plain one-table result, else null.
  Status open(pagestore::DatabaseFile& file, std::unique_ptr<RowSource>& out, TableScan** editScan) const;

  const std::vector<std::string>& fieldNames() const { return names_; }  // the counted fields
  // No ORDER BY, GROUP BY or aggregate: rows come as the scans find them.
  bool plain() const { return !grouped_ && order_.empty(); }
  bool editable() const { return plain() && levels_.size() == 1; }

  // What an editable result reads: its table, the filter of the table's rows and the column id
  // of each counted field. None for other results.
  struct TableRows {
    std::shared_ptr<const TableInfo> table;
    Filter filter;
    std::vector<uint8_t> fieldColumns;
  };
  std::optional<TableRows> tableRows() const;

 private:
  struct Output {
    std::string name;
    GroupOutput::Kind kind = GroupOutput::Kind::First;
    FieldRef column{};  // the column of a plain field or an aggregate's argument
  };

  Status addItem(const SelectItem& item);
  Status addColumn(std::string name, const ColumnName& column);
  // The output that gives `column` as a plain field, added (not counted) when there is none.
  size_t outputFor(const FieldRef& column);
  size_t baseFieldFor(const FieldRef& column);
  Status makeBase(pagestore::DatabaseFile& file, std::unique_ptr<RowSource>& out, TableScan** scan) const;
  // COUNT(*) alone (once or more) over one table with no condition: the rows are counted, not read.
  bool onlyCountsRows() const;

  std::vector<Level> levels_;
  std::vector<Output> outputs_;
  std::vector<std::string> names_;
  ConditionPlan condition_;
  std::vector<SortKey> order_;  // over the outputs
  bool grouped_ = false;
  std::vector<FieldRef> baseFields_;  // what the scans give: the outputs' columns, or for a
                                      // grouped result every column it needs
  std::vector<GroupOutput> groupOutputs_;
  std::optional<size_t> groupField_;  // a base field
};

}  // namespace db::sql
