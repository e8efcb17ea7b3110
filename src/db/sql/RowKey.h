// The key of a row as its tree orders it, from the row's columns: the pieces of its key
// columns, or its row ID for a table without key columns. What a scan needs to go on after a
// row it did not walk to itself (see TableScan::resumeAfter).
#pragma once

#include <cstdint>
#include <string>

#include "db/tree/Keys.h"
#include "db/tree/Tree.h"

namespace db::sql {

// `row.column(id)` gives the row's column `id`.
template <typename Row>
std::string rowKey(const tree::KeyColumns& keyColumns, uint32_t rowId, const Row& row) {
  if (keyColumns.empty()) return tree::rowIdKey(rowId);
  std::string key;
  for (uint8_t id : keyColumns) {
    const tree::ColumnView value = row.column(id);
    tree::appendKeyPiece(key, value.type, value.bytes);
  }
  return key;
}

}  // namespace db::sql
