// Inserting rows into a tree already looked up (insertRow and the long values use it).
#pragma once

#include <string>

#include "db/pagestore/DatabaseFile.h"
#include "db/tree/Walker.h"

namespace db::tree {

// insertRow for a tree found before; `tree` follows the tree's root should it grow.
Status insertInto(pagestore::DatabaseFile& file, TreeRef& tree, std::string& image, const KeyColumns& keyColumns,
                  bool unique, uint32_t* rowId);

// Code 2003, "Insert failed: primary key violation": a row whose key a live row has already.
Status primaryKeyViolation();

// Looks up the tree `name`; a missing tree is damage (the statement layer names only
// trees its catalog lists).
Status requireTree(pagestore::DatabaseFile& file, const std::string& name, TreeRef* tree);

}  // namespace db::tree
