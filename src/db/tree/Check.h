// The structural check of a database file: walks the master catalog and every tree it
// names, and lists what is wrong in sentences a person can read. The command-line tool's
// .check and the repair use it; it works on files opened for inspection too.
#pragma once

#include <string>
#include <vector>

#include "db/pagestore/DatabaseFile.h"

namespace db::tree {

// What the check holds a sound file to, in the order it looks:
// - the file's length is the 64-byte header plus whole pages;
// - the master catalog and every tree its live entries name: page kinds and lineage; entry
//   bounds; key order within and across pages; separators against the keys below them; child
//   pages in range; no page reachable twice; index rows of sys$blob referring to rows that exist;
// - no row holds two items of one column;
// - every leaf entry's row ID (and every table identifier) lies below the next row ID, the
//   counter that gives them out — except, with RowIds::KeepInterruptedChange (the repair of a
//   file left in the middle of a change, whose header was written when that change began),
//   entries that change wrote: they carry its transaction number (or, turned by a rollback
//   of it, are deleted with transaction 0), and the repair raises the counter past them;
// - every page belongs to a tree or is free. Free pages are the ones the engine leaves in
//   normal use: a page that is all zero (the file extended ahead of its pages), and the pages
//   of a tree whose master catalog entry a rollback deleted (a table made in a rolled-back
//   transaction: its pages stay in the file), provided every leaf entry in them is deleted.
// Empty when the file is sound. *largestRowId, when given, receives the largest row ID the
// file uses (of any leaf entry, deleted ones too, and of any table identifier), 0 when none.
enum class RowIds { BelowCounter, KeepInterruptedChange };
std::vector<std::string> checkStructure(pagestore::DatabaseFile& file, uint32_t* largestRowId = nullptr,
                                        RowIds rowIds = RowIds::BelowCounter);

}  // namespace db::tree
