// Writing and reading the benchmark files; see Files.h.
#include "Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "Sqlite.h"
#include "db/Database.h"
#include "recordmodel/RecordTable.h"

namespace bench {

namespace {

// Builds pairs of files with equal contents, one per engine, and reads them back or moves them out
// of and into the system's cache. recordFiles() and sortFiles() pass made() a writer for each
// side; it runs only when the final file does not exist yet. The writers, writeOurs() and
// writeSqlite(), own the loop and the commits, and call back for the contents of row n, which the
// callback takes from the DataSet. Both sides therefore get the same rows in the same order.
constexpr int64_t kRowsPerCommit = 500;
constexpr char kSortTable[] = "create table sortrows(n integer, s varchar)";

// The database reports failure through its error state, so this has to follow the calls whose
// failure matters; it turns that state into an exception.
void requireNoError(const db::Database& database, const std::string& what) {
  require(!database.Error(), what + ": " + database.ErrorMessage());
}

// Writes the file under a temporary name first, so that a file with the final name is
// always complete (and may be reused by a later run with --keep).
template <typename Write>
std::string made(const std::string& path, Write write) {
  // Existence is the only test. After a change to the generated data or the table, a kept file has
  // to be deleted to be written anew.
  if (std::filesystem::exists(path)) return path;
  const std::string partial = path + ".partial";
  std::filesystem::remove(partial);
  // A journal left by an interrupted run would otherwise lie beside the new file under the
  // matching name, where SQLite would take it for that file's own.
  std::filesystem::remove(partial + "-journal");
  write(partial);
  std::filesystem::rename(partial, path);
  return path;
}

void writeOurs(const std::string& path, const std::string& createStatement, int64_t count,
               const std::function<void(db::Database&, int64_t)>& insert) {
  auto database = db::Database::Create(path);
  require(database != nullptr, "cannot create " + path);
  database->SQLExecute(createStatement);
  requireNoError(*database, "create table");
  for (int64_t n = 0; n < count; ++n) {
    insert(*database, n);
    // With 1,200 rows this commits after n = 499 and n = 999; the last 200 reach Close() without a
    // Commit() of their own, so the check after Close() covers them too.
    if ((n + 1) % kRowsPerCommit == 0) database->Commit();
    requireNoError(*database, "insert");
  }
  database->Close();
  requireNoError(*database, "close " + path);
}

// Prepares the insert once and reuses it for every row. The explicit transactions matter: without
// them SQLite would commit each row on its own.
void writeSqlite(const std::string& path, const std::string& createStatement, const std::string& insertStatement,
                 int64_t count, const std::function<void(SqliteStatement&, int64_t)>& bind) {
  SqliteFile file(path);
  file.exec(createStatement);
  SqliteStatement insert(file.handle(), insertStatement);
  file.exec("BEGIN");
  for (int64_t n = 0; n < count; ++n) {
    bind(insert, n);
    insert.step();
    // SQLite accepts new bindings on a statement that has been stepped only after a reset.
    insert.reset();
    // When `count` is a multiple of 500, the last BEGIN opens an empty transaction, which the
    // COMMIT after the loop ends.
    if ((n + 1) % kRowsPerCommit == 0) file.exec("COMMIT; BEGIN");
  }
  file.exec("COMMIT");
}

}  // namespace

FilePair recordFiles(Context& context, int64_t count) {
  const std::string name = context.path("records-" + std::to_string(count));
  const DataSet& data = context.data;
  FilePair files;
  files.ours = made(name + ".rdb", [&](const std::string& path) {
    writeOurs(path, recordmodel::createTableStatement, count, [&](db::Database& database, int64_t n) {
      const Record record = data.record(n + 1);
      db::DatabaseRecord row;  // filled as the program fills it
      row.Column(recordmodel::idColumn, record.id);
      row.Column(recordmodel::textColumn, record.text);
      row.Column(recordmodel::keywordsColumn, record.keywords);
      row.Column(recordmodel::dateColumn, record.date);
      database.InsertRecord(recordmodel::tableName, row);
    });
  });
  files.sqlite = made(name + ".sqlite", [&](const std::string& path) {
    Record record;
    writeSqlite(path, recordmodel::createTableStatement, "insert into allpagestore(id, TEXT, URL, DATE) values (?, ?, ?, ?)",
                count, [&](SqliteStatement& insert, int64_t n) {
                  record = data.record(n + 1);
                  insert.bindText(1, record.id);
                  insert.bindText(2, record.text);
                  insert.bindText(3, record.keywords);
                  insert.bindText(4, record.date);
                });
  });
  return files;
}

FilePair sortFiles(Context& context, int64_t count) {
  const std::string name = context.path("sortrows-" + std::to_string(count));
  const DataSet& data = context.data;
  FilePair files;
  files.ours = made(name + ".rdb", [&](const std::string& path) {
    writeOurs(path, kSortTable, count, [&](db::Database& database, int64_t n) {
      // Sorting rows are numbered from 0, so n is used as it is, unlike in recordFiles().
      const SortRow row = data.sortRow(n);
      db::DatabaseRecord record;
      record.Column("n", std::to_string(row.number));
      record.Column("s", row.text);
      database.InsertRecord("sortrows", record);
    });
  });
  files.sqlite = made(name + ".sqlite", [&](const std::string& path) {
    // Outlives the callback for the same reason as the record in recordFiles().
    SortRow row;
    writeSqlite(path, kSortTable, "insert into sortrows(n, s) values (?, ?)", count,
                [&](SqliteStatement& insert, int64_t n) {
                  row = data.sortRow(n);
                  insert.bindInteger(1, row.number);
                  insert.bindText(2, row.text);
                });
  });
  return files;
}

int32_t statementD(int64_t n) { return int32_t((n * 7919) % 1000); }

FilePair statementFiles(Context& context, int64_t count, bool keyed) {
  const std::string table = keyed ? "k" : "t";
  const std::string name = context.path("statements-" + table + "-" + std::to_string(count));
  const std::string create = "create table " + table + "(n integer, d integer, s varchar" + (keyed ? ", primary key (n))" : ")");
  const DataSet& data = context.data;
  FilePair files;
  files.ours = made(name + ".rdb", [&](const std::string& path) {
    writeOurs(path, create, count, [&](db::Database& database, int64_t n) {
      db::DatabaseRecord record;
      record.Column("n", std::to_string(n));
      record.Column("d", std::to_string(statementD(n)));
      record.Column("s", data.sortRow(n).text);
      database.InsertRecord(table, record);
    });
  });
  files.sqlite = made(name + ".sqlite", [&](const std::string& path) {
    std::string text;
    writeSqlite(path, create, "insert into " + table + "(n, d, s) values (?, ?, ?)", count,
                [&](SqliteStatement& insert, int64_t n) {
                  text = data.sortRow(n).text;
                  insert.bindInteger(1, n);
                  insert.bindInteger(2, statementD(n));
                  insert.bindText(3, text);
                });
  });
  return files;
}

FilePair joinFiles(Context& context, int64_t count, int tables, bool keyed) {
  const std::string name = context.path("join-" + std::to_string(tables) + (keyed ? "-keyed-" : "-") + std::to_string(count));
  // Table i holds v = n × spread[i] mod count at row n: a permutation, the counts being 2^a 3^b 5^c.
  const int64_t spread[] = {1, 7919, 104729};
  const auto v = [&](int table, int64_t n) { return (n * spread[table]) % count; };
  const auto create = [&](int table) {
    return "create table " + std::string(1, char('a' + table)) + "(v integer, w varchar" + (keyed ? ", primary key (v))" : ")");
  };
  FilePair files;
  files.ours = made(name + ".rdb", [&](const std::string& path) {
    auto database = db::Database::Create(path);
    require(database != nullptr, "cannot create " + path);
    for (int table = 0; table < tables; ++table) {
      database->SQLExecute(create(table));
      for (int64_t n = 0; n < count; ++n) {
        db::DatabaseRecord record;
        record.Column("v", std::to_string(v(table, n)));
        record.Column("w", "w" + std::to_string(v(table, n)));
        database->InsertRecord(std::string(1, char('a' + table)), record);
        if ((n + 1) % kRowsPerCommit == 0) database->Commit();
      }
      requireNoError(*database, "join table");
    }
    database->Close();
    requireNoError(*database, "close " + path);
  });
  files.sqlite = made(name + ".sqlite", [&](const std::string& path) {
    SqliteFile file(path);
    for (int table = 0; table < tables; ++table) {
      file.exec(create(table));
      SqliteStatement insert(file.handle(), "insert into " + std::string(1, char('a' + table)) + "(v, w) values (?, ?)");
      file.exec("BEGIN");
      std::string text;
      for (int64_t n = 0; n < count; ++n) {
        text = "w" + std::to_string(v(table, n));
        insert.bindInteger(1, v(table, n));
        insert.bindText(2, text);
        insert.step();
        insert.reset();
      }
      file.exec("COMMIT");
    }
  });
  return files;
}

std::vector<Record> ourRecords(const std::string& path) {
  auto database = db::Database::Open(path);
  require(database != nullptr, "cannot open " + path);
  return ourRecords(*database);
}

std::vector<Record> ourRecords(db::Database& database) {
  auto cursor = database.SQLSelect("select id, TEXT, URL, DATE from allpagestore");
  // Checked before the cursor is first used, so that a failed select ends in a message.
  requireNoError(database, "select");
  std::vector<Record> rows;
  for (; !cursor->eof(); cursor->MoveNext()) {
    // IdxField() counts columns from 1, while text() in sqliteRecords() counts from 0. The order
    // must follow the members of Record: id, text, keywords, date.
    rows.push_back({cursor->IdxField(1)->StringValue(), cursor->IdxField(2)->StringValue(),
                    cursor->IdxField(3)->StringValue(), cursor->IdxField(4)->StringValue()});
  }
  return rows;
}

std::vector<Record> sqliteRecords(const std::string& path) {
  SqliteFile file(path);
  SqliteStatement select(file.handle(), "select id, TEXT, URL, DATE from allpagestore order by rowid");
  std::vector<Record> rows;
  while (select.step()) {
    rows.push_back({std::string(select.text(0)), std::string(select.text(1)), std::string(select.text(2)),
                    std::string(select.text(3))});
  }
  return rows;
}

// The sync has to come first, because the advice to drop pages does not discard those still
// waiting to be written. Offset 0 with length 0 means the whole file.
void dropFromSystemCache(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  require(descriptor >= 0, "cannot open " + path);
  ::fdatasync(descriptor);
  ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
  ::close(descriptor);
}

void rereadIntoSystemCache(const std::string& path) {
  dropFromSystemCache(path);
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  require(descriptor >= 0, "cannot open " + path);
  // The bytes are thrown away; reading them in pieces of 1 MiB is enough to bring the pages into
  // the cache.
  std::vector<char> buffer(1 << 20);
  while (::read(descriptor, buffer.data(), buffer.size()) > 0) {
  }
  ::close(descriptor);
}

std::string copyOf(const std::string& path) { return path + ".copy" + std::filesystem::path(path).extension().string(); }

std::string freshCopy(const std::string& path) {
  const std::string copy = copyOf(path);
  for (const char* suffix : {"-journal", "-wal", "-shm"}) std::filesystem::remove(copy + suffix);
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
  const int descriptor = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
  require(descriptor >= 0, "cannot open " + copy);
  ::fdatasync(descriptor);
  ::close(descriptor);
  return copy;
}

}  // namespace bench
