// The peer: SQLite files opened as the benchmarks compare against them (synchronous=FULL,
// journal_mode=DELETE unless a case asks for WAL), and prepared statements. Every failure throws BenchFailure with
// SQLite's message.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Binds parameter `index` (from 1) to a text, which must outlive the next step.
  void bindText(int index, std::string_view text);
  void bindInteger(int index, int64_t value);
  // Steps once: true with a row, false when done.
  bool step();
  void reset();  // ready to run again, bindings kept

  std::string_view text(int column) const;  // from 0
  int64_t integer(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

class SqliteFile {
 public:
  // Opens (creating when missing) the file with the benchmarks' settings; `journalMode` is
  // "DELETE" or "WAL", both durable at every commit with synchronous=FULL.
  explicit SqliteFile(const std::string& path, const char* journalMode = "DELETE");
  ~SqliteFile();
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;

  void exec(const std::string& sql);
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// Registers the collation "clipnest" on the connection: texts ordered byte by byte through
// our engine's collation table, so both engines sort texts the same way.
void addClipnestCollation(SqliteFile& file);

}  // namespace bench
