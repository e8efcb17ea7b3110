// The benchmark files: the same records (or sorting rows) written in our format and in
// SQLite's, each under a name that says what it holds, made once and reused by every case
// of the run; and reading every record back, for the checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Data.h"
#include "Options.h"

namespace db {
class Database;
}

namespace bench {

struct FilePair {
  std::string ours;
  std::string sqlite;
};

// Records 1 to `count` in allpagestore, as the program makes the table.
FilePair recordFiles(Context& context, int64_t count);
// Rows 0 to count - 1 of the sorting table sortrows(n integer, s varchar).
FilePair sortFiles(Context& context, int64_t count);

// Rows 0 to count - 1 of the statement table: t(n integer, d integer, s varchar), or with
// `keyed` k(n integer, d integer, s varchar, primary key (n)). Row n holds n, d = a spread
// number from 0 to 999 and the sorting table's text of row n.
FilePair statementFiles(Context& context, int64_t count, bool keyed);
// The statement table's column d of row n.
int32_t statementD(int64_t n);

// The join tables a, b (and c with three) of `count` rows each, (v integer, w varchar), keyed
// by v when `keyed`: each table holds every v from 0 to count - 1 once, in an order of its own,
// and w = "w" followed by v, so every equality join of them gives `count` rows.
FilePair joinFiles(Context& context, int64_t count, int tables, bool keyed);

// Every row of allpagestore, in each engine's order.
std::vector<Record> ourRecords(const std::string& path);
std::vector<Record> ourRecords(db::Database& database);  // one that is open already
std::vector<Record> sqliteRecords(const std::string& path);

// Writes the file's pages out and lets the system forget them: the next read of the file
// comes from the disk.
void dropFromSystemCache(const std::string& path);
// Drops the file from the system's cache and reads it through once, so that its pages are
// cached as a file read from the disk is, whatever wrote it a moment ago.
void rereadIntoSystemCache(const std::string& path);

// A fresh copy of the database file at `path` beside it (its name: copyOf), with no journal or
// WAL of an earlier copy, written out to the disk: a commit timed on it then flushes its own
// changes only, not the copy's pages (which a WAL commit, not touching the file, never would).
std::string freshCopy(const std::string& path);
std::string copyOf(const std::string& path);

}  // namespace bench
