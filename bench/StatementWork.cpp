// The statements of the statement cases; see StatementWork.h.
#include "StatementWork.h"

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>

#include "Child.h"
#include "Data.h"
#include "Files.h"
#include "Sqlite.h"
#include "db/Database.h"

namespace bench {

namespace {

constexpr char kSecondsLine[] = "seconds: ";

// A digest of values in the order they came, as text.
struct Digest {
  int64_t count = 0;
  uint64_t hash = 14695981039346656037ull;

  void add(std::string_view bytes) {
    for (const char c : bytes) hash = (hash ^ uint8_t(c)) * 1099511628211ull;
    hash = (hash ^ 0x100) * 1099511628211ull;
  }
  void addNumber(int64_t number) { add(std::to_string(number)); }
  std::string text() const { return std::to_string(count) + " rows, digest " + std::to_string(hash); }
};

void requireOk(const db::Database& database, const std::string& what) {
  require(!database.Error(), "our " + what + ": " + database.ErrorMessage());
}

// Every row of an open cursor into the digest, the first `integers` fields as integers and
// the rest as texts.
Digest readOurs(db::Database& database, const std::string& statement, int integers) {
  Digest digest;
  auto cursor = database.SQLSelect(statement);
  require(cursor != nullptr, "our " + statement + ": " + database.ErrorMessage());
  const int fields = cursor->FieldCount();
  for (; !cursor->eof(); cursor->MoveNext()) {
    for (int field = 1; field <= fields; ++field) {
      if (field <= integers)
        digest.addNumber(cursor->IdxField(field)->IntegerValue());
      else
        digest.add(cursor->IdxField(field)->StringValue());
    }
    ++digest.count;
  }
  cursor->Close();
  requireOk(database, statement);
  return digest;
}

Digest readSqlite(SqliteFile& file, const std::string& statement, int integers, int fields) {
  Digest digest;
  SqliteStatement select(file.handle(), statement);
  while (select.step()) {
    for (int field = 0; field < fields; ++field) {
      if (field < integers)
        digest.addNumber(select.integer(field));
      else
        digest.add(select.text(field));
    }
    ++digest.count;
  }
  return digest;
}

std::string loadOurs(const std::string& path, int64_t rows, const DataSet& data) {
  auto database = db::Database::Create(path);
  require(database != nullptr, "cannot create " + path);
  for (const char* table : {"t", "u"}) {
    database->SQLExecute(std::string("create table ") + table + "(n integer, d integer, s varchar)");
    requireOk(*database, "create table");
    for (int64_t n = 0; n < rows; ++n) {
      db::DatabaseRecord record;
      record.Column("n", std::to_string(n));
      record.Column("d", std::to_string(statementD(n)));
      record.Column("s", data.sortRow(n).text);
      database->InsertRecord(table, record);
    }
    requireOk(*database, "load");
  }
  database->Commit();
  requireOk(*database, "commit");
  return readOurs(*database, "select count(*) from u", 1).text();
}

std::string loadSqlite(const std::string& path, int64_t rows, const DataSet& data) {
  SqliteFile file(path, "WAL");
  file.exec("BEGIN");
  for (const char* table : {"t", "u"}) {
    file.exec(std::string("create table ") + table + "(n integer, d integer, s varchar)");
    SqliteStatement insert(file.handle(), std::string("insert into ") + table + "(n, d, s) values (?, ?, ?)");
    std::string text;
    for (int64_t n = 0; n < rows; ++n) {
      text = data.sortRow(n).text;
      insert.bindInteger(1, n);
      insert.bindInteger(2, statementD(n));
      insert.bindText(3, text);
      insert.step();
      insert.reset();
    }
  }
  file.exec("COMMIT");
  return readSqlite(file, "select count(*) from u", 1, 1).text();
}

// The statements of the join and key works, the same on both sides (`rows`: the table's size).
std::optional<std::string> selectOf(const std::string& work, int64_t rows) {
  const std::string third = std::to_string(rows / 3);
  if (work == "join.int") return "select count(*) from a, b where a.v = b.v";
  if (work == "join.text") return "select count(*) from a, b where a.w = b.w";
  if (work == "join.three") return "select count(*) from a, b, c where a.v = c.v and b.v = c.v";
  if (work == "key.equal") return "select n, d from k where n = " + third;
  if (work == "key.range") return "select n, d from k where n >= " + third + " and n < " + std::to_string(rows / 3 + 100);
  if (work == "order.key") return "select n from k order by n desc";
  return std::nullopt;
}

// The UPDATE or DELETE of 1% of the rows chosen by a key range.
std::optional<std::string> changeOf(const std::string& work, int64_t rows) {
  const std::string range = " where n >= " + std::to_string(rows / 2) + " and n < " + std::to_string(rows / 2 + rows / 100);
  if (work == "key.update") return "update k set d = 7" + range;
  if (work == "key.delete") return "delete from k" + range;
  return std::nullopt;
}

// Our side of `work` on the open database; the result line.
std::string ourWork(const std::string& work, db::Database& database, int64_t rows) {
  if (auto select = selectOf(work, rows)) return readOurs(database, *select, 2).text();
  if (work == "order") return readOurs(database, "select n, s from t order by s, n", 1).text();
  if (work == "group") return readOurs(database, "select n, count(*) from t group by n", 2).text();
  if (work == "count") return readOurs(database, "select count(*) from t", 1).text();
  if (work == "keyed") return readOurs(database, "select count(*) from k where d < 100", 1).text();
  require(work == "update", "unknown statement work " + work);
  database.SQLExecute("update t set d = 7");
  requireOk(database, "update");
  database.Commit();
  requireOk(database, "commit");
  return "updated";
}

std::string sqliteWork(const std::string& work, SqliteFile& file, int64_t rows) {
  if (auto select = selectOf(work, rows)) return readSqlite(file, *select, 2, work.rfind("key.", 0) == 0 ? 2 : 1).text();
  if (work == "order") return readSqlite(file, "select n, s from t order by s collate clipnest, n", 1, 2).text();
  if (work == "group") return readSqlite(file, "select n, count(*) from t group by n", 2, 2).text();
  if (work == "count") return readSqlite(file, "select count(*) from t", 1, 1).text();
  if (work == "keyed") return readSqlite(file, "select count(*) from k where d < 100", 1, 1).text();
  require(work == "update", "unknown statement work " + work);
  file.exec("update t set d = 7");
  return "updated";
}

// A change work on each side: the statement and its commit (SQLite's autocommit), timed; then
// the check of what the table holds, not timed, that tells both sides changed the same rows.
double ourChange(const std::string& change, db::Database& database, std::string& check) {
  const double elapsed = seconds([&] {
    database.SQLExecute(change);
    requireOk(database, change);
    database.Commit();
    requireOk(database, "commit");
  });
  check = readOurs(database, "select count(*), sum(d) from k", 2).text();
  return elapsed;
}

double sqliteChange(const std::string& change, SqliteFile& file, std::string& check) {
  const double elapsed = seconds([&] { file.exec(change); });
  check = readSqlite(file, "select count(*), sum(d) from k", 2, 2).text();
  return elapsed;
}

}  // namespace

int statementChild(const std::string& side, const std::string& work, const std::string& path, int64_t rows) {
  DataSet data;
  std::string result;
  double elapsed = 0;
  if (side == "ours") {
    if (work == "load") {
      elapsed = seconds([&] { result = loadOurs(path, rows, data); });
    } else {
      auto database = db::Database::Open(path);
      require(database != nullptr, "cannot open " + path);
      if (auto change = changeOf(work, rows))
        elapsed = ourChange(*change, *database, result);
      else
        elapsed = seconds([&] { result = ourWork(work, *database, rows); });
    }
  } else if (work == "load") {
    elapsed = seconds([&] { result = loadSqlite(path, rows, data); });
  } else {
    SqliteFile file(path, "WAL");
    addClipnestCollation(file);
    if (auto change = changeOf(work, rows))
      elapsed = sqliteChange(*change, file, result);
    else
      elapsed = seconds([&] { result = sqliteWork(work, file, rows); });
  }
  std::printf("%s\n%s%.6f\n", result.c_str(), kSecondsLine, elapsed);
  printPeakMemory();
  return 0;
}

StatementRun runStatementChild(const std::string& side, const std::string& work, const std::string& path, int64_t rows) {
  const ChildRun child = runChild({"statement", side, work, path, std::to_string(rows)});
  StatementRun run;
  run.peakMegabytes = child.peakMegabytes;
  const size_t at = child.output.rfind(kSecondsLine);
  require(at != std::string::npos, "statement child " + work + " did not tell its time");
  run.seconds = std::stod(child.output.substr(at + sizeof kSecondsLine - 1));
  run.result = child.output.substr(0, at);
  return run;
}

double peakOfCommand(const std::vector<std::string>& command) {
  std::vector<std::string> words = {"/usr/bin/time", "-f", "%M"};
  words.insert(words.end(), command.begin(), command.end());
  // GNU time tells the peak on standard error, after what the command wrote there.
  const std::string errors = runCapturing(std::move(words), STDERR_FILENO, command.front() + " under /usr/bin/time");
  const size_t line = errors.find_last_not_of("\n");
  const size_t start = errors.find_last_of('\n', line);
  return std::stod(errors.substr(start == std::string::npos ? 0 : start + 1)) / 1024;
}

}  // namespace bench
