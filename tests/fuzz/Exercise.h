// What the fuzz targets do with a database once it is open: read every table and every row
// (long values included) through the statements, and check that the structure holds and
// that a failed statement changed nothing. The targets abort — a finding — when a sound
// database stops being sound.
#pragma once

#include <string>
#include <vector>

#include "db/Database.h"

namespace fuzz {

// The names of the tables, as the table schema lists them.
std::vector<std::string> tableNames(db::Database& database);
// Reads every field of every row of the cursor up to its end.
void readRows(db::DatabaseCursor& cursor);
// Reads the columns and all rows of every table.
void readEveryTable(db::Database& database);
// Aborts with the problems when the structural check finds any.
void requireSound(db::Database& database, const char* when);
// Every table's name, columns and rows, as one text.
std::string contents(db::Database& database);
// Aborts when `statement`, which failed, left the contents otherwise than `before` (a
// statement that fails changes nothing).
void requireUnchanged(db::Database& database, const std::string& before, const std::string& statement);

}  // namespace fuzz
