// The rows of a scan that walks its whole table once (the outermost level of a join), read
// from copies of the table's leaves (tree/TableLeaves.h) instead of by the scan's tree cursor,
// while the file's row change count stands. Once the count moves, or where a leaf cannot be
// read so (an interior page where the leaves lie), the scan itself goes on from the row read
// last, as a scan that stood on it would (TableScan::resumeAfter). The scan's filter decides
// each row either way, and a row whose items do not read to its end is reported as a cursor
// reports it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/pagestore/DatabaseFile.h"
#include "db/sql/TableScan.h"
#include "db/tree/TableLeaves.h"

namespace db::sql {

class LeafRows {
 public:
  LeafRows(pagestore::DatabaseFile& file, TableScan& scan) : file_(file), scan_(scan) {}
  // Whether the scan walks every row: it has no key range to seek in.
  static bool suits(TableScan& scan);

  Status next(bool* found);
  tree::ColumnView column(uint8_t id) const;

 private:
  struct Entry {
    std::string_view bytes;
    tree::ColumnView column(uint8_t id) const { return tree::columnOf(bytes, id); }
  };
  Status nextLeaf(bool* interior);
  Status toScan();

  pagestore::DatabaseFile& file_;
  TableScan& scan_;
  bool begun_ = false, onScan_ = false, ended_ = false;
  uint64_t changes_ = 0;
  std::optional<tree::TableLeaves> leaves_;
  const uint8_t* image_ = nullptr;
  uint32_t offset_ = 0, used_ = 0;  // the next entry of the leaf's data area, and its end
  std::optional<Entry> current_;    // the entry read last, in the leaf's copy
  // Where the scan would go on from once the leaf of the entry read last is gone.
  std::optional<std::pair<std::string, uint32_t>> passed_;
};

}  // namespace db::sql
