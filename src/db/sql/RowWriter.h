// Writing rows of a user table: a new row from (column name, text) pairs, and the current
// row of a scan written again with changed values. Every value is converted and checked (an
// integer outside its column's range is refused), and the row's size too, before the first
// long value is stored; the long values a changed row replaces are deleted only once the new
// row is written. Callers run these as one statement (Engine::allOrNothing): a failure
// part-way leaves changes that the statement's rollback takes back.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/pagestore/Status.h"
#include "db/pagestore/DatabaseFile.h"
#include "db/sql/Catalog.h"
#include "db/sql/Conversions.h"
#include "db/tree/Tree.h"

namespace db::sql {

// Inserts one row; the items follow the pairs' order. Engine errors: 2003 (unknown column,
// NOT NULL column without a value, primary key violation), 2004 (a date, time or integer the
// column cannot take), 2005, 2006.
Status insertRow(pagestore::DatabaseFile& file, const TableInfo& table,
                 const std::vector<std::pair<std::string, std::string>>& pairs);

// (column id, text) pairs; a later text for a column replaces an earlier one.
using PendingValues = std::vector<std::pair<uint8_t, std::string>>;

// Refuses a pending text outside its integer column's range (code 2004), as updateCurrentRow
// would for every row; other texts are not looked at.
Status checkValues(const TableInfo& table, const PendingValues& pending);

class NewRow;

// Replaces the current row of a cursor by one whose columns take the pending texts and keep
// their other values. A text that is not a valid date or time abandons the change: nothing
// is written and the result is ok. *replaced (when given) tells whether the row was written.
// One rewriter serves every row of an UPDATE: the texts are converted once.
class RowRewriter {
 public:
  RowRewriter(const TableInfo& table, const PendingValues& pending);
  ~RowRewriter();
  Status rewrite(pagestore::DatabaseFile& file, tree::TreeCursor& cursor, bool* replaced = nullptr);

 private:
  struct Column {
    const ColumnInfo* info = nullptr;
    std::optional<std::string> text;  // the pending text, if any
    Conversion conversion = Conversion::Ok;
    std::string bytes;  // what the text converts to
  };
  std::vector<Column> columns_;  // the table's, in its order
  std::unique_ptr<NewRow> row_;
  bool longColumns_ = false;
  std::string oldImage_;  // a copy of the row, when long values are stored while it is rewritten
};

// The same for one row.
Status updateCurrentRow(pagestore::DatabaseFile& file, const TableInfo& table, tree::TreeCursor& cursor,
                        const PendingValues& pending, bool* replaced = nullptr);

}  // namespace db::sql
