// The structural check of a database file: walks the master catalog and every tree it
// names, and lists what is wrong in sentences a person can read. The command-line tool's
// .check and the repair use it; it works on files opened for inspection too.
#pragma once

#include <string>
#include <vector>

#include "db/pagestore/DatabaseFile.h"

namespace db::tree {

// Empty when the file is sound. Looks at: page kinds and lineage; entry bounds; key order
// within and across pages; separators against the keys below them; child pages in range;
// no page reachable twice; index rows of sys$blob referring to rows that exist.
// *largestRowId, when given, receives the largest row ID the file uses (of any leaf entry,
// deleted ones too, and of any table identifier), 0 when it uses none.
std::vector<std::string> checkStructure(pagestore::DatabaseFile& file, uint32_t* largestRowId = nullptr);

}  // namespace db::tree
