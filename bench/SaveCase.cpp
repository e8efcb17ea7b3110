// save and save.wal: 5,000 records, each inserted and committed on its own. Our side is the
// program's own record operation (newRecord filled in the order id, TEXT, URL, DATE,
// InsertRecord, Commit); SQLite's is one INSERT per record in autocommit mode, once with
// journal_mode=DELETE (save) and once with journal_mode=WAL (save.wal, the fastest setting
// durable at every commit), both synchronous=FULL. The files start with the table and record
// one, and must end holding the same rows. The three take turns every 250 saves.
#include <algorithm>
#include <filesystem>
#include <functional>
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
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

recordmodel::RecordRow rowOf(const Record& record) {
  return {QString::fromStdString(record.id), QString::fromStdString(record.text),
          QString::fromStdString(record.keywords), QString::fromStdString(record.date)};
}

// Our side: the program's record operation on a new file holding the table and record one.
class OurSaves {
 public:
  OurSaves(const std::string& path, const std::vector<Record>& data) {
    removeDatabase(path);
    globals_.currentDatabase = db::Database::Create(path);
    require(globals_.currentDatabase && recordmodel::createRecordTable(globals_).done(), "cannot make " + path);
    for (const Record& record : data) rows_.push_back(rowOf(record));
    save(0);
  }
  ~OurSaves() { globals_.currentDatabase->Close(); }
  void save(size_t index) { require(recordmodel::insertRecord(globals_, rows_[index]).done(), "save " + rows_[index].id.toStdString()); }

 private:
  shell::AppGlobals globals_;
  std::vector<recordmodel::RecordRow> rows_;
};

// SQLite's side: one INSERT in autocommit mode per record.
class SqliteSaves {
 public:
  SqliteSaves(const std::string& path, const char* journalMode, const std::vector<Record>& data)
      : data_(data), file_(opened(path), journalMode) {
    file_.exec(recordmodel::createTableStatement);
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

// The seconds each side of a round took: ours, SQLite with DELETE, SQLite with WAL.
struct RoundTimes {
  double ours = 0, sqlite = 0, wal = 0;
};

// One round: every side saves every record, in blocks that take turns (the first side of
// each block rotating), so that a slow spell of the machine weighs on all alike.
RoundTimes saveRound(int round, const std::string& ours, const std::string& sqlite, const std::string& wal,
                     const std::vector<Record>& data) {
  constexpr size_t kBlock = 250;
  OurSaves ourSide(ours, data);
  SqliteSaves sqliteSide(sqlite, "DELETE", data);
  SqliteSaves walSide(wal, "WAL", data);
  RoundTimes times;
  for (size_t first = 1; first < data.size(); first += kBlock) {
    const size_t end = std::min(data.size(), first + kBlock);
    const std::function<void()> blocks[] = {
        [&] { times.ours += seconds([&] { for (size_t i = first; i < end; ++i) ourSide.save(i); }); },
        [&] { times.sqlite += seconds([&] { for (size_t i = first; i < end; ++i) sqliteSide.save(i); }); },
        [&] { times.wal += seconds([&] { for (size_t i = first; i < end; ++i) walSide.save(i); }); },
    };
    const size_t start = size_t(round) + first / kBlock;
    for (size_t k = 0; k < 3; ++k) blocks[(start + k) % 3]();
  }
  return times;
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
  const std::string ours = context.path("save.rdb"), sqlite = context.path("save.sqlite"),
                    wal = context.path("save-wal.sqlite");
  std::vector<double> ourTimes, sqliteTimes, walTimes;
  for (int round = 0; round < context.options.rounds; ++round) {
    const RoundTimes times = saveRound(round, ours, sqlite, wal, data);
    ourTimes.push_back(times.ours);
    sqliteTimes.push_back(times.sqlite);
    walTimes.push_back(times.wal);
  }
  // The files of the last round are there to compare.
  const std::vector<Record> stored = ourRecords(ours);
  require(stored.size() == data.size(), "save: our file holds " + std::to_string(stored.size()) + " rows");
  require(sameRecords(stored, sqliteRecords(sqlite)), "save: the two files hold different rows");
  require(sameRecords(stored, sqliteRecords(wal)), "save.wal: the two files hold different rows");
  context.results.add(ratioFigure("save", {median(ourTimes), median(sqliteTimes)}, 1.0));
  context.results.add(ratioFigure("save.wal", {median(ourTimes), median(walTimes)}, 2.0));
  for (const std::string& path : {ours, sqlite, wal}) removeDatabase(path);
}

}  // namespace bench
