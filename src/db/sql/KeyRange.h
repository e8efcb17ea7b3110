// The stretch of a table's key order that holds every row a filter can accept, taken from the
// predicates every accepted row satisfies on the leading key column: equality and ranges on a
// smallint or integer, equality on a text (every spelling equal to it ignoring case lies
// between the one of smallest and the one of largest collated bytes, all of one length). While
// a key column is held to one value (an integer's equality, or a text's without letters), the
// next key column's predicates bound the range within it. A scan
// seeks the lower bound and ends past the upper one; its filter still decides every row, so
// the bounds need only hold those rows, not exactly them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/sql/Catalog.h"
#include "db/sql/Filter.h"

namespace db::sql {

struct KeyRange {
  std::string low;                  // the first key that may be accepted; empty: the first row
  std::optional<std::string> high;  // no accepted row's key begins with more than this
  bool none = false;                // no row can be accepted

  // Whether every key from `key` on lies beyond the range.
  bool beyond(std::string_view key) const;
};

// The range for the filter's predicates with their literals as they stand; none when they
// bound nothing.
std::optional<KeyRange> keyRange(const TableInfo& table, const Filter& filter);

// Whether a predicate "= literal" on `column`, the leading key column of `table`, is answered
// by keyRange (the types it bounds).
bool boundsEquality(const TableInfo& table, uint8_t column);

}  // namespace db::sql
