// save: 5,000 records, each inserted and committed on its own. Our side is the program's own
// record operation (newRecord filled in the order id, TEXT, URL, DATE, InsertRecord, Commit);
// SQLite's is one INSERT per record in autocommit mode. Both files start with the table and
// record one, and must end holding the same rows. The two sides take turns every 250 saves.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

#include "Cases.h"
#include "Files.h"
#include "Sqlite.h"
#include "recordmodel/RecordModel.h"
#include "recordmodel/RecordTable.h"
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

// Our side: the program's record operation on a new file holding the table and record one.
class OurSaves {
 public:
  OurSaves(const std::string& path, const std::vector<Record>& data) {
    removeDatabase(path);
    globals_.currentDatabase = db::Database::Create(path);
    require(globals_.currentDatabase && records::createRecordTable(globals_).done(), "cannot make " + path);
    for (const Record& record : data) rows_.push_back(rowOf(record));
    save(0);
  }
  ~OurSaves() { globals_.currentDatabase->Close(); }
  void save(size_t index) { require(records::insertRecord(globals_, rows_[index]).done(), "save " + rows_[index].id.toStdString()); }

 private:
  shell::AppGlobals globals_;
  std::vector<records::RecordRow> rows_;
};

// SQLite's side: one INSERT in autocommit mode per record.
class SqliteSaves {
 public:
  SqliteSaves(const std::string& path, const std::vector<Record>& data) : data_(data), file_(opened(path)) {
    file_.exec(records::createTableStatement);
    insert_ = std::make_unique<SqliteStatement>(file_.handle(),
                                                "insert into allpagestore(id, TEXT, URL, DATE) values (?, ?, ?, ?)");
    save(0);
  }
  void save(size_t index) {
    const Record& record = data_[index];
    insert_->bindText(1, record.id);
    insert_->bindText(2, record.text);
    insert_->bindText(3, record.keywords);
    insert_->bindText(4, record.date);
    insert_->step();
    insert_->reset();
  }

 private:
  static const std::string& opened(const std::string& path) {
    removeDatabase(path);
    return path;
  }
  const std::vector<Record>& data_;
  SqliteFile file_;
  std::unique_ptr<SqliteStatement> insert_;
};

// One round: both sides save every record, in blocks that take turns, so that a slow spell
// of the machine weighs on both alike. The seconds each side took.
std::pair<double, double> saveRound(int round, const std::string& ours, const std::string& sqlite,
                                    const std::vector<Record>& data) {
  constexpr size_t kBlock = 250;
  OurSaves ourSide(ours, data);
  SqliteSaves sqliteSide(sqlite, data);
  double ourTime = 0, sqliteTime = 0;
  for (size_t first = 1; first < data.size(); first += kBlock) {
    const size_t end = std::min(data.size(), first + kBlock);
    const auto ourBlock = [&] { ourTime += seconds([&] { for (size_t i = first; i < end; ++i) ourSide.save(i); }); };
    const auto sqliteBlock = [&] { sqliteTime += seconds([&] { for (size_t i = first; i < end; ++i) sqliteSide.save(i); }); };
    if ((size_t(round) + first / kBlock) % 2 == 0) {
      ourBlock();
      sqliteBlock();
    } else {
      sqliteBlock();
      ourBlock();
    }
  }
  return {ourTime, sqliteTime};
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
  std::vector<double> ourTimes, sqliteTimes;
  for (int round = 0; round < context.options.rounds; ++round) {
    const auto [ourTime, sqliteTime] = saveRound(round, ours, sqlite, data);
    ourTimes.push_back(ourTime);
    sqliteTimes.push_back(sqliteTime);
  }
  const Medians medians{median(ourTimes), median(sqliteTimes)};
  // Both files of the last round are there to compare.
  const std::vector<Record> stored = ourRecords(ours);
  require(stored.size() == data.size(), "save: our file holds " + std::to_string(stored.size()) + " rows");
  require(sameRecords(stored, sqliteRecords(sqlite)), "save: the two files hold different rows");
  context.results.add(ratioFigure("save", medians, 1.0));
  removeDatabase(ours);
  removeDatabase(sqlite);
}

}  // namespace bench
