// SQLite files and statements; see Sqlite.h.
#include "Sqlite.h"

#include "Measure.h"
#include "db/sql/TextCompare.h"

namespace bench {

namespace {

// Row and done are the two successes of a step, not errors. The message is the connection's
// latest, so call this before anything else uses the connection.
void check(sqlite3* db, int result, std::string_view what) {
  if (result != SQLITE_OK && result != SQLITE_ROW && result != SQLITE_DONE)
    throw BenchFailure("SQLite: " + std::string(what) + ": " + sqlite3_errmsg(db));
}

// SQLite passes lengths in bytes and texts without a terminator, hence the views built from both.
int collate(void*, int aLength, const void* a, int bLength, const void* b) {
  return db::sql::compareCollated(std::string_view(static_cast<const char*>(a), size_t(aLength)),
                                  std::string_view(static_cast<const char*>(b), size_t(bLength)));
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
  check(db_, sqlite3_prepare_v2(db_, sql.data(), int(sql.size()), &statement_, nullptr), sql);
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

void SqliteStatement::bindText(int index, std::string_view text) {
  // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text; the caller's bytes
  // must stay unchanged while the statement runs.
  check(db_, sqlite3_bind_text(statement_, index, text.data(), int(text.size()), SQLITE_STATIC), "bind");
}

void SqliteStatement::bindInteger(int index, int64_t value) {
  check(db_, sqlite3_bind_int64(statement_, index, value), "bind");
}

bool SqliteStatement::step() {
  const int result = sqlite3_step(statement_);
  check(db_, result, sqlite3_sql(statement_));
  return result == SQLITE_ROW;
}

// The result is ignored because it only repeats the error of the last step, which step() has
// already thrown.
void SqliteStatement::reset() { sqlite3_reset(statement_); }

std::string_view SqliteStatement::text(int column) const {
  // The text is fetched before its length, since fetching may convert the value and change its
  // byte count. The view is valid only until the next step or reset; NULL gives an empty view.
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return bytes ? std::string_view(bytes, size_t(sqlite3_column_bytes(statement_, column))) : std::string_view();
}

int64_t SqliteStatement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

SqliteFile::SqliteFile(const std::string& path, const char* journalMode) {
  const int opened = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (opened != SQLITE_OK) {
    // A failed open usually still leaves a handle. The reason is copied before closing because the
    // message belongs to the connection, and the destructor won't run after a throw here.
    const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw BenchFailure("SQLite: cannot open " + path + ": " + reason);
  }
  exec(std::string("PRAGMA journal_mode=") + journalMode);
  exec("PRAGMA synchronous=FULL");
}

// Statements must be finalized first, as sqlite3_close refuses to close a connection that still
// has some.
SqliteFile::~SqliteFile() { sqlite3_close(db_); }

void SqliteFile::exec(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string reason = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw BenchFailure("SQLite: " + sql + ": " + reason);
  }
}

void addClipnestCollation(SqliteFile& file) {
  check(file.handle(), sqlite3_create_collation(file.handle(), "clipnest", SQLITE_UTF8, nullptr, collate),
        "collation");
}

}  // namespace bench
