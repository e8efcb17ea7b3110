// The order of sorted results, as byte strings: the sort key of a row compares, byte by byte
// (a proper prefix first), as the row compares with others.
//
// Rows compare key by key (a descending key reversed), then by their other fields in field
// order. Integers compare numerically and come before texts; texts compare through the
// collation table, a prefix being the smaller. Other values (NULL, doubles, dates, long
// values …) have no order: in ascending order they come after every integer and text, in
// descending order before, and where two rows both have such a value the comparison ends
// there as a tie, so those rows keep the order in which they came. This is a consistent
// order, which a stable sort and a merge of sorted runs can rely on.
//
// Encoding: each field is a piece — tag 1 and the integer's four bytes with the top bit
// inverted; tag 2 and the collated bytes (a byte that collates to 0 written 0 255) ended by
// 0 0; or tag 3 for a value without order, which ends the key. A descending key's piece has
// every bit inverted. A field that is a sort key is not written again after the keys: when
// every key ties, it ties too.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "db/tree/Tree.h"

namespace db::sql {

struct SortKey {
  size_t field;
  bool descending = false;
};

// Appends the sort key of a row (its fields as views) to `out`.
void appendSortKey(std::string& out, const std::vector<tree::ColumnView>& fields, const std::vector<SortKey>& keys);

}  // namespace db::sql
