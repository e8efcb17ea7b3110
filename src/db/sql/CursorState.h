// What a DatabaseCursor holds: its row source, result field names, EOF and BOF flags, the
// edit flag and pending values, and a shared reference to its Database.
//
// A plain result (no ORDER BY, GROUP BY or aggregate) starts its scans again when MoveNext
// is called at EOF; sorted, grouped and schema results stay at EOF. BOF is true while the
// cursor has met no row: one begun again onto rows that were added since reads them. Only a plain one-table
// result deletes and updates rows, and a row deleted or rewritten through the cursor is not
// written again before the cursor moves (a second Update would leave two copies of it).
// After Close, or once the Database has been closed, the cursor stays at its end.
//
// The first error any operation of the cursor meets is kept (error()) until the cursor goes;
// it is also set on the Database. A move that fails ends the cursor.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/pagestore/Status.h"
#include "db/sql/RowSource.h"
#include "db/sql/SelectPlan.h"
#include "db/sql/TableScan.h"

namespace db {
class Database;
}

namespace db::sql {

class Engine;

class CursorState {
 public:
  // `plan` is the SELECT behind the cursor (null for schema cursors); `editScan` the scan
  // of a plain one-table result.
  CursorState(Engine& engine, std::shared_ptr<Database> owner, std::vector<std::string> names,
              std::unique_ptr<RowSource> source, std::shared_ptr<const SelectPlan> plan, TableScan* editScan);
  ~CursorState();
  CursorState(const CursorState&) = delete;
  CursorState& operator=(const CursorState&) = delete;

  Status start();  // moves to the first row; sets BOF and EOF for an empty result

  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  int fieldCount() const { return int(names_.size()); }
  // The index (from 1) of the first field named `name` ignoring case; 0 when none.
  int fieldIndex(const std::string& name) const;
  const std::string& fieldName(int index) const { return names_[size_t(index - 1)]; }

  void moveNext();
  void deleteRecord();
  void edit() { editing_ = true; }
  void update();
  void close();
  void end();  // the Database is closing: the row source ends now

  // A field's text: empty at EOF or BOF, else its pending text, else its stored value's text.
  std::string text(int index) const;
  // The same text without a copy where the stored bytes are the text (varchar and raw
  // values); valid until the cursor moves, changes, or is asked for this field again.
  std::string_view textView(int index) const;
  // A field's stored value when there is a current row and no pending text for it.
  std::optional<tree::ColumnView> stored(int index) const;
  void setText(int index, std::string text);  // only while editing

  const Status& error() const { return error_; }

 private:
  bool hasRow() const { return source_ && !eof_ && !bof_; }
  const std::string* pendingText(int index) const;
  // Keeps the first error of the cursor and sets it on the Database.
  void report(const Status& status) const;
  void fail(const Status& status);  // reports, and ends the cursor
  std::string textOf(const tree::ColumnView& value) const;

  std::shared_ptr<Database> owner_;  // keeps the Database open; released last
  Engine& engine_;
  std::vector<std::string> names_;
  std::unique_ptr<RowSource> source_;
  std::shared_ptr<const SelectPlan> plan_;
  TableScan* editScan_;
  bool eof_ = true;
  bool bof_ = true;
  bool editing_ = false;
  bool rowGone_ = false;  // the current row was deleted or rewritten through this cursor
  std::vector<std::pair<int, std::string>> pending_;  // (field index, text)
  mutable std::vector<std::string> converted_;         // by field index: texts textView made
  mutable Status error_;                               // the first error met, kept
};

}  // namespace db::sql
