// The number of live rows of a table tree, counted leaf by leaf from the entries' statuses
// without reading a row: what a scan of every row would count, at the cost of reading the
// leaves. The leaves come from the interior pages (LeafPages.h); each is looked at in place
// when it lies in the file as last saved and its first read purges nothing, and used through
// the page cache otherwise (a changed page, or one whose first read purges it).
#pragma once

#include <cstdint>
#include <string>

#include "db/pagestore/DatabaseFile.h"
#include "db/pagestore/Status.h"

namespace db::tree {

// *counted is false, and *rows meaningless, when the tree was not found (see TreeCursor::open)
// or has an interior page where its leaves lie: a walk of its rows reads that tree.
Status countLiveRows(pagestore::DatabaseFile& file, const std::string& treeName, int64_t* rows, bool* counted);

// The number of leaf pages of a table tree, from its interior pages alone (0 when the tree is
// not found): a measure of its size that reads no leaf.
Status countLeafPages(pagestore::DatabaseFile& file, const std::string& treeName, uint64_t* pages);

}  // namespace db::tree
