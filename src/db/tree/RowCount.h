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

}  // namespace db::tree
