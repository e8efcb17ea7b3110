// The benchmark cases. Each runs the same work on our side and on SQLite's, alternately,
// checks first that both sides gave the same rows (throwing BenchFailure when not), and adds
// its figures to the context's results.
#pragma once

#include <string>

#include "Options.h"

namespace bench {

// 5,000 records, each inserted and committed on its own, as "Save Record!" stores them,
// against SQLite with journal_mode=DELETE (save) and WAL (save.wal).
void saveCase(Context& context);
// Opening a 100,000-record file cold and finding the next record number; again with the file
// out of the system's cache, for reference.
void openCase(Context& context);
// The record window's text search for a word over 20,000 records, the database open.
void searchCase(Context& context);
// The first search after opening, at every size of the growth cases.
void firstSearchCase(Context& context);
// Where the parallel scan's threads start to pay: the first search in a fresh process with
// them and without, at tables of about 32 to 2,048 leaves.
void crossoverCase(Context& context);
// SELECT … ORDER BY of 1,000,000 rows (integer, varchar).
void sortCase(Context& context);
// Peak resident memory while a 100,000-record file is opened and searched.
void memoryCase(Context& context);
// Listing, peak memory, one more save and the file's size at 1,000 to 400,000 records (and
// 1,000,000 with --million).
void growthCase(Context& context);
// The real windows, offscreen: opening a database by a double-click over 50,000 and 400,000
// records; over 50,000, "Save Record!" with the listing rebuilt, and a search.
void windowCase(Context& context);
// The backup copy of a 100,000-record file, against cp.
void backupCase(Context& context);
// Single statements in fresh processes: UPDATE of every row, count(*), a keyed table's scan.
void statementCase(Context& context);
// Equality joins of two tables (integer, varchar, keyed or not) at 1,000 to 30,000 rows, and
// of three with both conditions on the last at 300 to 10,000, in fresh processes.
void joinCase(Context& context);
// Seeks by the key: equality, a 100-row range, UPDATE and DELETE of 1% by a key range, and
// ORDER BY the key DESC, at 10,000 to 1,000,000 rows, in fresh processes.
void keyCase(Context& context);
// Peak memory of single statements: ORDER BY, GROUP BY, one large transaction, and select *
// through the tool.
void statementMemoryCase(Context& context);

}  // namespace bench
