// The leaves of a table tree in key order, each as a copy of its image: looked at in place when
// the page lies in the file as last saved and its first read purges nothing, read through the
// page cache otherwise (a changed page, or one whose first read purges it), as countLiveRows
// reads them. What reads every row of a table once, in order, and keeps what it needs of them
// (a join's hash) reads them so: without a cursor's walk, and leaving the page cache as it was.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "db/pagestore/DatabaseFile.h"
#include "db/pagestore/Format.h"
#include "db/tree/LeafPages.h"

namespace db::tree {

class TableLeaves {
 public:
  // Leaves the leaves empty (and returns ok) when no tree has that name.
  static Status open(pagestore::DatabaseFile& file, const std::string& treeName, std::optional<TableLeaves>& out);

  // A copy of the next leaf's image, valid until the next call; nullptr after the last one. *interior
  // (and nullptr) when an interior page lies where the tree's leaves do: a tree no sound writer
  // makes, which a cursor's walk reads.
  Status next(const uint8_t** image, bool* interior);

 private:
  TableLeaves(pagestore::DatabaseFile& file, uint32_t root) : file_(&file), leaves_(file, root) {}

  pagestore::DatabaseFile* file_;
  LeafPages leaves_;
  std::array<uint8_t, format::kPageSize> copy_{};
};

}  // namespace db::tree
