// A scan of one user table in key order, passing only the rows its filter accepts. It is
// the row source of a one-table result and one level of a join; a one-table result edits
// and deletes its rows through the scan's tree cursor. When the filter bounds the leading key
// column (see KeyRange.h) the scan seeks the first key that may pass and ends past the last.
//
// A whole pass remembers the few rows it accepted (their keys and row IDs), with the file's
// row change count (DatabaseFile::rowChangeCount): while that count stands, another pass accepts exactly those rows, so a pass
// that follows it finds them by their keys instead of walking every row (a plain result
// begins its scans again at its end, and the record model's reads do that three times).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/pagestore/DatabaseFile.h"
#include "db/sql/Catalog.h"
#include "db/sql/Filter.h"
#include "db/sql/KeyRange.h"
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
  // Ends the scan, and begins it again just after the row with `key` and `rowId` (which may
  // be gone), as a scan that stood on that row goes on: a join takes over the walk of a
  // table it read ahead of time, once the table has changed.
  Status resumeAfter(std::string key, uint32_t rowId);
  // The current row's key, as its tree orders it (or only its first `enough` bytes and a few more).
  void currentKey(std::string& key, size_t enough = SIZE_MAX) const;
  // Rows rewritten through the scan with a key another live row has are refused (UPDATE).
  void refuseEqualKeys() { refuseEqualKeys_ = true; }

  // The rows a whole pass accepted, in order, and the file's change count during it.
  struct Pass {
    uint64_t changes = 0;
    std::vector<std::pair<uint32_t, std::string>> rows;  // (row ID, key)
  };
  static constexpr size_t kMostRemembered = 64;
  // The last pass, when it ran to the end with the file unchanged and accepted at most
  // kMostRemembered rows.
  std::optional<Pass> wholePass() const;
  // Before the first next(): the pass accepts the rows of `pass`, which was taken at the
  // file's present change count; they are sought by their keys until the file changes, and the
  // pass walks on from there.
  void follow(Pass pass);

  tree::ColumnView column(uint8_t id) const {
    return cursor_ && !ended_ ? cursor_->column(id) : tree::ColumnView{};
  }
  tree::TreeCursor& cursor() { return *cursor_; }
  const TableInfo& table() const { return *table_; }
  const std::shared_ptr<const TableInfo>& sharedTable() const { return table_; }
  Filter& filter() { return filter_; }
  uint8_t fieldColumn(size_t field) const { return fieldColumns_[field]; }

 private:
  pagestore::DatabaseFile& file_;
  std::shared_ptr<const TableInfo> table_;
  Filter filter_;
  std::vector<uint8_t> fieldColumns_;
  std::unique_ptr<tree::TreeCursor> cursor_;
  bool ended_ = false;
  bool refuseEqualKeys_ = false;
  // The rows this pass accepted so far, and the change count when it began.
  Pass pass_;
  bool remembering_ = true;  // false once the pass accepted too many rows
  bool whole_ = false;       // the pass ran to its end
  std::optional<Pass> following_;
  size_t followed_ = 0;
  Status nextFollowed(bool* found);
  Status beginPass();  // opens the tree cursor when there is none yet
  bool begun_ = false;
  Status endPass();
  std::optional<KeyRange> range_;  // where in the key order the accepted rows lie
  std::string scratchKey_;
  void remember();
};

}  // namespace db::sql
