// Building the fuzz targets' databases and seeds with the engine, on the in-memory file
// system (see SmallDatabase.h).
#include "SmallDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "db/Database.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/MemoryFileSystem.h"

namespace fuzz {

using testsupport::MemoryFileSystem;
namespace {

// Every database here is built under this one path, so a later build replaces what an earlier one
// left in the same file system.
constexpr const char* kPath = "/seed/seed.rdb";

// Shared by several builders; insertRecord names these four columns, so the two must change
// together.
const char* const kRecordTable = "create table allpagestore(id  varchar,TEXT varchar, URL varchar,DATE varchar)";

// Stops at the first statement that fails, since later ones build on it and a half-made seed would
// go unnoticed.
void run(db::Database& database, const std::vector<std::string>& statements) {
  for (const std::string& statement : statements) {
    database.SQLExecute(statement);
    if (database.Error()) {
      std::fprintf(stderr, "seed statement failed: %s: %s\n", statement.c_str(), database.ErrorMessage().c_str());
      std::abort();
    }
  }
}

// Goes in through a DatabaseRecord instead of a statement. The table of kRecordTable must exist,
// and all values are text because its columns are varchar: id 2 is stored as "2" with the URL
// "keys 2".
void insertRecord(db::Database& database, int id, const std::string& text) {
  db::DatabaseRecord record;
  record.Column("id", std::to_string(id));
  record.Column("TEXT", text);
  record.Column("URL", "keys " + std::to_string(id));
  record.Column("DATE", "8/1/24 2:03:04 AM");
  database.InsertRecord("allpagestore", record);
}

// The file that `build` makes through a new database, committed and closed.
std::vector<uint8_t> made(MemoryFileSystem& files, const std::function<void(db::Database&)>& build) {
  // Create works on the installed file system while the bytes are read from `files`, so the caller
  // must have installed `files` before this runs.
  auto database = db::Database::Create(kPath);
  if (!database) std::abort();
  build(*database);
  // The bytes are fetched after Close, when the database has finished with the file. The error is
  // asked for once more because closing can fail too.
  database->Close();
  if (database->Error()) std::abort();
  return files.get(kPath);
}

// The people arrive as 3, 2, 5, out of key order, and the second and third leave columns without a
// value. The note of 9000 characters is longer than an 8 KB page, while carol's is a few words.
// The statement seeds name these tables, columns and ids.
void typedTables(db::Database& database) {
  run(database, {"CREATE TABLE people (id INTEGER NOT NULL, name VARCHAR(20), city CHAR, born DATE, wake TIME, "
                 "height DOUBLE, score FLOAT, small SMALLINT, active BOOLEAN, note LONG VARCHAR, PRIMARY KEY (id))",
                 "INSERT INTO people (id, name, city, born, wake, height, score, small, active, note) VALUES "
                 "(3, 'carol', 'Paris', '1990-5-17', '6:45', 1.62, 2.5, -3, 'true', 'a long note')",
                 "INSERT INTO people (id, name, city, height, small) VALUES (2, 'Bob', 'Oslo', 1.25, 10)",
                 "INSERT INTO people (id, name, note) VALUES (5, 'dan', '" + std::string(9000, 'n') + "')",
                 "CREATE TABLE t (a INTEGER, b VARCHAR)", "INSERT INTO t (a, b) VALUES (1, 'one')",
                 "INSERT INTO t (a, b) VALUES (2, 'two')", kRecordTable});
  // Follows the statements because the last of them creates the table.
  for (int id = 1; id <= 3; ++id) insertRecord(database, id, "page " + std::to_string(id));
}

// The texts are 151 to 270 characters long, 25260 in all, which is more than three pages of 8 KB
// can hold and so makes the tree grow past one page. The letters cycle with the id: 1 gives 'b',
// 26 gives 'a'.
void manyRecords(db::Database& database) {
  run(database, {kRecordTable});
  for (int id = 1; id <= 120; ++id) insertRecord(database, id, std::string(150 + id, char('a' + id % 26)));
  // The ids are quoted because the column is text. Record 9 shrinks from 159 characters to 9, and
  // record 7 leaves a gap among its neighbours.
  run(database, {"DELETE FROM allpagestore WHERE id = '7'", "UPDATE allpagestore SET TEXT = 'rewritten' WHERE id = '9'"});
}

}  // namespace

std::vector<uint8_t> smallDatabaseBytes() {
  // A file system of its own, installed until the function returns; the bytes are returned by
  // value and outlive it.
  MemoryFileSystem files;
  testsupport::ScopedFileSystem installed(files);
  return made(files, typedTables);
}

// The order of the builds matters: many.rdb comes last of the three sound files because the
// interrupted commit below opens what it left under kPath.
std::vector<Seed> fileSeeds() {
  MemoryFileSystem files;
  testsupport::ScopedFileSystem installed(files);
  std::vector<Seed> seeds;
  seeds.push_back({"records.rdb", made(files, [](db::Database& database) {
                     run(database, {kRecordTable});
                     insertRecord(database, 1, "Welcome");
                     insertRecord(database, 2, "a page");
                   })});
  seeds.push_back({"typed.rdb", made(files, typedTables)});
  seeds.push_back({"many.rdb", made(files, manyRecords)});

  // A commit cut short after its journal was written and some pages reached the file.
  testsupport::FaultyFileSystem faulty(files);
  {
    // Puts the failing file system over `files` for this block. The database is declared after it
    // and is therefore destroyed first, while the failing one is still installed.
    testsupport::ScopedFileSystem failing(faulty);
    auto database = db::Database::Open(kPath);
    // The ids go on from the 120 records already there. Forty texts of 300 characters are 12000 in
    // all, more than one page, so the commit has several pages to write.
    for (int id = 121; id <= 160; ++id) insertRecord(*database, id, std::string(300, 'z'));
    run(*database, {"DELETE FROM allpagestore WHERE id = '3'"});
    // Armed only now because counting starts at this call: five writes pass and the sixth fails.
    // Arming it before the inserts would let their writes, if they made any, move the point of
    // failure.
    faulty.failAt(testsupport::FaultyFileSystem::kWrite, 6);
    // This commit is meant to fail, so its outcome is not checked.
    database->Commit();
    // Read from `files` directly, around the failing layer, and before Close gets a chance to
    // touch the file or its journal.
    std::vector<uint8_t> interrupted = files.get(kPath);
    // The damaged-file target splits its input at the first mark, so the file's bytes go before it
    // and the journal's after it.
    interrupted.insert(interrupted.end(), kJournalMark.begin(), kJournalMark.end());
    std::vector<uint8_t> journal = files.get(std::string(kPath) + "-journal");
    interrupted.insert(interrupted.end(), journal.begin(), journal.end());
    seeds.push_back({"interrupted.rdb", std::move(interrupted)});
    database->Close();
  }
  return seeds;
}

std::vector<Seed> statementSeeds() {
  auto seed = [](const char* name, std::string text) { return Seed{name, std::vector<uint8_t>(text.begin(), text.end())}; };
  return {
      seed("select.sql",
           "SELECT * FROM people WHERE id > 1 AND name LIKE '%o%' OR small = -3 ORDER BY name DESC\n"
           "SELECT city, COUNT(*), SUM(small), AVG(height), MIN(id), MAX(score) FROM people GROUP BY city\n"
           "SELECT p.name, t.b FROM people p, t WHERE p.id = t.a\n"
           "SELECT id FROM people WHERE born < '2000-01-01' AND wake >= '6:00' AND active = 'true'\n"
           "SELECT note, born FROM people WHERE note IS NOT NULL\n"
           "SELECT * FROM allpagestore where id >0\n"),
      seed("change.sql",
           "INSERT INTO people (id, name, note) VALUES (9, 'eve', 'a note that is long enough')\n"
           "UPDATE people SET name = 'Robert', small = 11 WHERE id = 2\n"
           "DELETE FROM people WHERE id = 3\n"
           "INSERT INTO t (a, b) VALUES (3, 'three')\n"
           "COMMIT\n"
           "UPDATE t SET b = 'changed'\n"
           "ROLLBACK\n"
           "SELECT * FROM t\n"),
      seed("schema.sql",
           "CREATE TABLE k (a LONG VARBINARY, b SMALLINT, c BOOLEAN, PRIMARY KEY (c, b))\n"
           "INSERT INTO k (a, b, c) VALUES ('bytes', 1, 'false')\n"
           "ALTER TABLE t ADD c SMALLINT\n"
           "ALTER TABLE people ADD extra VARCHAR\n"
           "INSERT INTO t (a, b, c) VALUES (4, 'four', 4)\n"
           "SELECT * FROM k, t ORDER BY 2\n"),
      seed("join.sql",
           "SELECT p.name, t.b, q.id FROM people p, t, people q WHERE p.id = q.id AND t.a = q.id\n"
           "SELECT a.id, b.id FROM allpagestore a, allpagestore b WHERE b.id = a.id AND b.TEXT <> 'x'\n"
           "SELECT p.id, t.a FROM people p, t WHERE t.b = p.name OR t.a = 1\n"
           "UPDATE people SET id = 5 WHERE id >= 2 AND id < 4\n"
           "DELETE FROM people WHERE id > 8\n"
           "SELECT COUNT(*) FROM people p, t WHERE p.name = t.b AND p.id <= 3\n"),
      seed("cursor.sql",
           "EDIT SELECT * FROM allpagestore WHERE id = '2'\n"
           "EDIT SELECT name, note FROM people\n"
           "DROPROWS SELECT * FROM t WHERE a = 1\n"
           "EDIT SELECT id FROM allpagestore where id >0\n"
           "COMMIT\n"
           "SELECT * FROM allpagestore\n"),
  };
}

// "EDIT " and "DROPROWS " keep their trailing space because the statement target matches it as
// part of the prefix. The last word is the escape for a newline, which separates statements.
std::string statementDictionary() {
  static const char* const words[] = {
      "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "LIKE", "IS", "NULL", "ORDER", "BY", "GROUP",
      "DESC", "ASC", "INSERT", "INTO", "VALUES", "UPDATE", "SET", "DELETE", "CREATE", "TABLE",
      "ALTER", "ADD", "PRIMARY", "KEY", "INTEGER", "SMALLINT", "VARCHAR", "CHAR", "LONG",
      "VARBINARY", "FLOAT", "DOUBLE", "DATE", "TIME", "TIMESTAMP", "BOOLEAN", "COUNT", "SUM",
      "AVG", "MIN", "MAX", "COMMIT", "ROLLBACK", "EDIT ", "DROPROWS ", "people", "t",
      "allpagestore", "id", "name", "city", "born", "wake", "height", "score", "small", "active",
      "note", "TEXT", "URL", "<=", ">=", "<>", "'", "(", ")", "*", ",", "[", "]", "%", "_",
      "'true'", "'1990-5-17'", "'6:45'", "\\x0A"};
  std::string dictionary;
  // Words are quoted but not escaped, so one holding a backslash or a double quote must be written
  // in its escaped form in the list, as the newline is.
  for (const char* word : words) dictionary += "\"" + std::string(word) + "\"\n";
  return dictionary;
}

}  // namespace fuzz
