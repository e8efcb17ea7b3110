// Several FROM tables as nested loops in the order written, the first table outermost. Each
// level's scan tests the predicates that concern its table; a comparison with a column of
// an earlier table takes that column's current value as its literal, bound again whenever
// the earlier level moves to another row.
//
// A level begun again for every row of the levels before it uses what it can, and gives
// exactly the rows, in their order, its scan would: an equality it must satisfy with a column
// of an earlier table seeks in its tree when the column leads its key (the scan's key range)
// while its table is large beside the outermost one, for as many passes as cost about one
// read of it, and finds its rows in a JoinHash of the table, built once, for the passes
// after them, when the table is not that large, or when the column leads no key. A level
// found in the hash reads its rows there, its scan left alone; a level that a later one
// compares, by two equalities on one column, with it and with an earlier level is grouped
// the same way by the text the later one reads of it. A hash holds while the file's change
// count stands: a level begun after a change builds it again, and one that meets a change
// part-way goes on as its scan would from the row it stands on. The outermost level, walked
// once, reads its rows from its leaves (LeafRows) when its scan has no key range to seek in.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "db/pagestore/DatabaseFile.h"
#include "db/sql/JoinHash.h"
#include "db/sql/LeafRows.h"
#include "db/sql/RowSource.h"
#include "db/sql/TableScan.h"

namespace db::sql {

struct FieldRef {
  size_t level;
  uint8_t column;
};

// Predicate `predicate` of level `target`'s filter reads its literal from `source`.
struct LiteralBinding {
  size_t target;
  size_t predicate;
  FieldRef source;
  bool sourceExists;  // false when the earlier table lacks the column: its text is empty
};

class JoinSource final : public RowSource {
 public:
  JoinSource(pagestore::DatabaseFile& file, std::vector<std::unique_ptr<TableScan>> levels,
             std::vector<FieldRef> fields, std::vector<LiteralBinding> bindings);
  ~JoinSource() override;

  Status next(bool* found) override;
  Status countRest(int64_t* rows) override;  // a group found in a hash counted whole
  tree::ColumnView value(size_t field) const override;
  Status close() override;

 private:
  struct Level;
  Status bindFrom(size_t level);  // fails when a long value cannot be read
  void planHashes();
  Status beginScanAgain(Level& level);
  Status planSeeks(Level& level);
  void planDeferredBinding(size_t level);
  void bindPending(Level& level);  // the literal a whole number put off, as its text
  Status restart(size_t level);
  // The next row, or with `counted` every row left, counted there.
  Status walk(int64_t* counted, bool* found);
  bool countsAsGroup(const Level& level) const;
  Status advance(size_t level, bool* found);
  tree::ColumnView column(size_t level, uint8_t id) const;

  pagestore::DatabaseFile& file_;
  std::vector<Level> levels_;
  std::vector<FieldRef> fields_;
  std::vector<LiteralBinding> bindings_;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace db::sql
