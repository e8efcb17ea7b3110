// The rows of one table of a join read ahead once, in scan order (from its leaves, without a
// cursor: tree/TableLeaves.h), grouped by the value one column holds as an equality compares
// it: an equality with a literal finds exactly the rows of its group. The rows keep the columns the join reads of them (the key columns among them,
// so that a scan can go on after any of them) and their row ID, and the file's row change
// count when they were read: once the file changes they are no longer the table.
//
// Two ways to group: by the column's stored value (for "column = literal" on this table), or
// by the column's text read as the literal of an equality on a column of another type (for a
// later table compared with this one and with an earlier one: only rows whose text meets the
// earlier one's there can give a result). Whole numbers are grouped by their value and found
// by the literal's integer reading, with no text made or read; other kinds by a key of bytes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/pagestore/DatabaseFile.h"
#include "db/pagestore/Status.h"
#include "db/sql/Catalog.h"
#include "db/sql/Filter.h"
#include "db/tree/Tree.h"

namespace db::sql {

class JoinHash {
 public:
  struct GroupBy {
    uint8_t column;
    std::optional<uint8_t> asLiteralFor;  // the type whose equality reads the column's text
  };
  static constexpr uint32_t kNoRow = UINT32_MAX;

  // One row read ahead, as a filter reads it.
  struct RowView {
    const JoinHash* hash;
    uint32_t index;
    tree::ColumnView column(uint8_t id) const { return hash->column(index, id); }
  };

  // Reads the table's rows, keeping the columns `kept` (and the key's). Leaves `out` empty when
  // the rows outgrow their budget (Limits::joinHashBytes), or when the column holds values of
  // more than one kind.
  static Status build(pagestore::DatabaseFile& file, std::shared_ptr<const TableInfo> table, GroupBy groupBy,
                      const std::vector<uint8_t>& kept, std::unique_ptr<JoinHash>& out);

  uint64_t changes() const { return changes_; }
  // The first row, in scan order, an equality with `literal` finds; kNoRow when none does.
  uint32_t first(const Literal& literal) const;
  // With whole-number groups: the first row of the group of `number`, a literal's integer reading.
  bool groupsWholeNumbers() const { return wholeNumbers_; }
  uint32_t first(int64_t number) const;
  // The row after `index` in its group, kNoRow after the last.
  uint32_t next(uint32_t index) const { return rows_[index].next; }
  // How many rows `index` and those after it in its group are (0 for kNoRow).
  uint64_t rowsFrom(uint32_t index) const {
    uint64_t rows = 0;
    for (; index != kNoRow; index = rows_[index].next) ++rows;
    return rows;
  }
  tree::ColumnView column(uint32_t index, uint8_t id) const;
  uint32_t rowId(uint32_t index) const { return rows_[index].rowId; }
  // The row's key, as its tree orders it.
  std::string key(uint32_t index) const;

 private:
  struct Row {
    uint32_t rowId;
    uint32_t next = kNoRow;
  };
  struct Cell {  // one kept column of a row: its type (0: none) and its bytes in bytes_
    uint8_t type;
    uint32_t offset, size;
  };
  struct Chain {
    uint32_t first, last;
  };
  // Groups of whole numbers: open addressing on the value; a slot without rows is free.
  struct Slot {
    int64_t value;
    Chain chain;
    bool used() const { return chain.first != kNoRow; }
  };

  void reserveFor(uint64_t leaves, const uint8_t* firstLeaf, size_t budget);
  Status keep(std::string_view entry);
  void append(Chain& chain, uint32_t row);
  void addToGroup(int64_t value, uint32_t row);
  void addToGroup(std::string key, uint32_t row);
  const Slot* slotOf(int64_t value) const;
  tree::ColumnView cellView(size_t cell) const;

  uint64_t changes_ = 0;
  std::vector<uint8_t> kept_;  // sorted; a row's cells are in this order
  static constexpr uint8_t kNotKept = 0xFF;
  std::array<uint8_t, 256> cellOf_;  // by column id: its place among a row's cells
  std::vector<uint8_t> keyColumns_;
  std::vector<Row> rows_;
  std::vector<Cell> cells_;
  std::string bytes_;
  bool wholeNumbers_ = false;  // grouped in slots_ by value; otherwise in texts_
  uint8_t keyType_ = 0;        // what literalKey reads a literal as, for texts_
  std::vector<Slot> slots_;
  size_t slotsUsed_ = 0;
  size_t expectedRows_ = 0;  // room is made for as many rows and groups at once
  std::unordered_map<std::string, Chain> texts_;
};

}  // namespace db::sql
