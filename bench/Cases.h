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
// The record window's text search for a word over 20,000 records.
void searchCase(Context& context);
// SELECT … ORDER BY of 1,000,000 rows (integer, varchar).
void sortCase(Context& context);
// Peak resident memory while a 100,000-record file is opened and searched.
void memoryCase(Context& context);
// The child process of the memory case: side "ours" or "sqlite" opens the file at path,
// finds the next record number, searches, and prints what it found.
int memoryChild(const std::string& side, const std::string& path);
// The real record window, offscreen, over 50,000 records: "Save Record!" with the listing
// rebuilt, and a search.
void windowCase(Context& context);

}  // namespace bench
