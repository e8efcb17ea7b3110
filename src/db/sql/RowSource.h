// The one interface of every row source behind a cursor: a table scan, a join, a sorted,
// grouped or schema result. A source is positioned by next(); value() reads a field of its
// current row as stored (type 0 when the row has no value for it).
#pragma once

#include <cstddef>
#include <cstdint>

#include "db/pagestore/Status.h"
#include "db/tree/Tree.h"

namespace db::sql {

class RowSource {
 public:
  virtual ~RowSource() = default;
  // Moves to the next row (the first one on the first call); *found is false at the end.
  virtual Status next(bool* found) = 0;
  // Field `field` (counting from 0) of the current row; valid until the next call.
  virtual tree::ColumnView value(size_t field) const = 0;
  // Moves past every row left, adding how many there were to *rows: what calling next() until
  // the end would count, for a source that can count them without giving each.
  virtual Status countRest(int64_t* rows) {
    for (bool found = true;;) {
      DB_RETURN_IF_ERROR(next(&found));
      if (!found) return Status::ok();
      ++*rows;
    }
  }
  // Ends the source early: table scans write their deferred rows, sorts drop their files.
  virtual Status close() { return Status::ok(); }
};

}  // namespace db::sql
