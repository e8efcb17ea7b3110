// The rows of one table of a join read ahead once, in scan order, grouped by the value one
// column holds as an equality compares it: an equality with a literal finds exactly the rows
// of its group. The rows keep the columns the join reads of them, their key and row ID (so
// that a scan can go on after any of them), and the file's row change count when they were read:
// once the file changes they are no longer the table.
//
// Two ways to group: by the column's stored value (for "column = literal" on this table), or
// by the column's text read as the literal of an equality on a column of another type (for a
// later table compared with this one and with an earlier one: only rows whose text meets the
// earlier one's there can give a result).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/pagestore/Status.h"
#include "db/pagestore/DatabaseFile.h"
#include "db/sql/Catalog.h"
#include "db/tree/Tree.h"

namespace db::sql {

// The value a literal's text stands for when compared by "=" with a stored value of type
// `columnType`; none when it equals no stored value.
std::optional<std::string> literalKey(uint8_t columnType, std::string_view text);

class JoinHash {
 public:
  struct GroupBy {
    uint8_t column;
    std::optional<uint8_t> asLiteralFor;  // the type whose equality reads the column's text
  };
  struct Row {
    uint32_t rowId;
    std::string key;    // in the tree's order
    std::string image;  // the kept columns
    tree::ColumnView column(uint8_t id) const { return tree::columnOf(image, id); }
  };

  // Reads the table's rows, keeping the columns `kept`. Leaves `out` empty when the rows
  // outgrow their budget (Limits::joinHashBytes), or when the column holds values of more than
  // one kind.
  static Status build(pagestore::DatabaseFile& file, std::shared_ptr<const TableInfo> table, GroupBy groupBy,
                      const std::vector<uint8_t>& kept, std::unique_ptr<JoinHash>& out);

  uint64_t changes() const { return changes_; }
  // The rows an equality with the literal `text` finds, in scan order (their indexes).
  const std::vector<uint32_t>* rowsFor(std::string_view text) const;
  const Row& row(uint32_t index) const { return rows_[index]; }

 private:
  uint64_t changes_ = 0;
  uint8_t keyType_ = 0;  // what literalKey reads a literal as
  std::vector<Row> rows_;
  std::unordered_map<std::string, std::vector<uint32_t>> groups_;
};

}  // namespace db::sql
