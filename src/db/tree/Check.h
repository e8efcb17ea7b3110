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
std::vector<std::string> checkStructure(pagestore::DatabaseFile& file);

}  // namespace db::tree
