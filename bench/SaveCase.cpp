// save: 5,000 records, each inserted and committed on its own. Our side is the program's own
// record operation (newRecord filled in the order id, TEXT, URL, DATE, InsertRecord, Commit);
// SQLite's is one INSERT per record in autocommit mode. Both files start with the table and
// record one, and must end holding the same rows.
#include <filesystem>

#include "Cases.h"
#include "Files.h"
#include "Sqlite.h"
#include "records/RecordModel.h"
#include "records/RecordTable.h"
#include "shell/AppGlobals.h"

namespace bench {

namespace {

void removeDatabase(const std::string& path) {
  std::filesystem::remove(path);
  std::filesystem::remove(path + "-journal");
}

records::RecordRow rowOf(const Record& record) {
  return {QString::fromStdString(record.id), QString::fromStdString(record.text),
          QString::fromStdString(record.keywords), QString::fromStdString(record.date)};
}

double saveOurs(const std::string& path, const std::vector<Record>& data) {
  removeDatabase(path);
  shell::AppGlobals globals;
  globals.currentDatabase = db::Database::Create(path);
  require(globals.currentDatabase && records::createRecordTable(globals), "cannot make " + path);
  require(records::insertRecord(globals, rowOf(data[0])), "record one");
  std::vector<records::RecordRow> rows;
  for (size_t i = 1; i < data.size(); ++i) rows.push_back(rowOf(data[i]));
  const double time = seconds([&] {
    for (const records::RecordRow& row : rows) require(records::insertRecord(globals, row), "save " + row.id.toStdString());
  });
  globals.currentDatabase->Close();
  return time;
}

double saveSqlite(const std::string& path, const std::vector<Record>& data) {
  removeDatabase(path);
  SqliteFile file(path);
  file.exec(records::createTableStatement);
  SqliteStatement insert(file.handle(), "insert into allpagestore(id, TEXT, URL, DATE) values (?, ?, ?, ?)");
  const auto save = [&](const Record& record) {
    insert.bindText(1, record.id);
    insert.bindText(2, record.text);
    insert.bindText(3, record.keywords);
    insert.bindText(4, record.date);
    insert.step();
    insert.reset();
  };
  save(data[0]);
  return seconds([&] {
    for (size_t i = 1; i < data.size(); ++i) save(data[i]);
  });
}

bool sameRecords(const std::vector<Record>& a, const std::vector<Record>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].id != b[i].id || a[i].text != b[i].text || a[i].keywords != b[i].keywords || a[i].date != b[i].date)
      return false;
  }
  return true;
}

}  // namespace

void saveCase(Context& context) {
  const int64_t count = context.amount(5000);
  std::vector<Record> data;
  for (int64_t n = 1; n <= count + 1; ++n) data.push_back(context.data.record(n));
  const std::string ours = context.path("save.rdb"), sqlite = context.path("save.sqlite");
  const Medians medians = alternate(
      context.options.rounds, [&] { return saveOurs(ours, data); }, [&] { return saveSqlite(sqlite, data); });
  // Both files of the last round are there to compare.
  const std::vector<Record> stored = ourRecords(ours);
  require(stored.size() == data.size(), "save: our file holds " + std::to_string(stored.size()) + " rows");
  require(sameRecords(stored, sqliteRecords(sqlite)), "save: the two files hold different rows");
  context.results.add(ratioFigure("save", medians, 1.0));
  removeDatabase(ours);
  removeDatabase(sqlite);
}

}  // namespace bench
