// Database::ScanRows hands over exactly the rows a cursor of the same SELECT walks, in its
// order, in parts taken in order: with changes not yet committed in the cache, conditions,
// key orders and converted texts; where a row must be left to the calling thread (a long
// value); and where a page is damaged or the file was cut short under the scan, which ends it
// with the cursor's error after the cursor's rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/DatabaseFile.h"
#include "db/pagestore/PageLayout.h"
#include "db/sql/ScanThreads.h"
#include "db/tree/Tree.h"
#include "support/CountingFileSystem.h"
#include "support/DatabaseHelpers.h"
#include "support/Rows.h"
#include "support/TemporaryFiles.h"

namespace {

using db::testing::Rows;
using db::testing::selectAll;

class RowsPart final : public db::ScanPart {
 public:
  explicit RowsPart(int fields) : fields_(fields) {}
  void Add(const db::ScannedRow& row) override {
    std::vector<std::string>& copy = rows.emplace_back();
    for (int i = 1; i <= fields_; ++i) copy.emplace_back(row.Field(i));
  }
  Rows rows;

 private:
  int fields_;
};

struct Scanned {
  bool ok = false;
  Rows rows;
  int parts = 0;
};

Scanned scanAll(db::Database& database, const std::string& statement, int fields) {
  Scanned scanned;
  scanned.ok = database.ScanRows(
      statement, [fields] { return std::make_unique<RowsPart>(fields); },
      [&scanned](db::ScanPart& part) {
        Rows& rows = static_cast<RowsPart&>(part).rows;
        scanned.rows.insert(scanned.rows.end(), rows.begin(), rows.end());
        ++scanned.parts;
      });
  return scanned;
}

// Rows of about 2.5 KB: three to a page, some hundred leaves, enough for several threads.
std::string body(int n) { return std::string(2500 + n % 7, char('a' + n % 26)); }

// The budgets in force, threads from tables of `leaves` leaves on.
db::Limits threadsFrom(size_t leaves) {
  db::Limits limits = db::limits();
  limits.scanLeavesForThreads = limits.scanLeavesForNewThreads = leaves;
  return limits;
}

class ParallelScanTest : public db::testing::DatabaseTest {
 protected:
  // Threads whatever the machine's load, and from a few hundred rows on: the scans below must
  // take the threaded path.
  ParallelScanTest() { db::sql::fixFreeCores(4); }
  ~ParallelScanTest() override { db::sql::fixFreeCores(0); }
  dbtest::ScopedLimits threadsFromFewLeaves_{threadsFrom(128)};
  void insertRows(int from, int to) {
    for (int n = from; n < to; ++n) {
      db::DatabaseRecord record;
      record.Column("n", std::to_string(n));
      record.Column("body", body(n));
      record.Column("tag", n % 2 ? "odd" : "even");
      db_->InsertRecord("t", record);
      ASSERT_FALSE(db_->Error()) << db_->ErrorMessage();
    }
  }
  void makeTable(int rows) {
    db::testing::execute(*db_, {"create table t(n integer, body varchar, tag varchar)"});
    insertRows(0, rows);
    db_->Commit();
  }
  void expectSameRows(const std::string& statement, int fields) {
    SCOPED_TRACE(statement);
    const Rows expected = selectAll(*db_, statement).rows;
    const Scanned scanned = scanAll(*db_, statement, fields);
    EXPECT_TRUE(scanned.ok) << db_->ErrorMessage();
    EXPECT_EQ(scanned.rows.size(), expected.size());
    EXPECT_TRUE(scanned.rows == expected);
  }
};

TEST_F(ParallelScanTest, HandsOverTheCursorsRowsInItsOrder) {
  makeTable(600);
  reopen();
  // Changes not yet committed live in the cache only: deleted rows, updated rows (written again
  // at the end), new rows.
  db::testing::execute(*db_, {"delete from t where n = 10", "delete from t where tag = 'odd' and n > 500",
                              "update t set tag = 'moved' where n = 3 or n = 250"});
  insertRows(600, 620);
  for (const auto& [statement, fields] : std::vector<std::pair<std::string, int>>{
           {"select * from t", 3},
           {"select n, tag from t where n > 300 or tag = 'moved'", 2},
           {"select tag, n from t where tag like 'ev%'", 2},
           {"select n from t order by tag", 1},  // not plain: a cursor on this thread
           {"select count(*) from t", 1},
           {"select n from t where n > 5000", 1}})
    expectSameRows(statement, fields);
  EXPECT_GT(scanAll(*db_, "select n from t", 1).parts, 2);
}

TEST_F(ParallelScanTest, KeepsTheOrderOfAPrimaryKey) {
  db::testing::execute(*db_, {"create table k(name varchar, n integer, primary key (name))"});
  for (int n = 0; n < 400; ++n) {
    db::DatabaseRecord record;
    record.Column("name", std::to_string((n * 7919) % 1000) + body(n));
    record.Column("n", std::to_string(n));
    db_->InsertRecord("k", record);
  }
  db_->Commit();
  reopen();
  expectSameRows("select n, name from k", 2);
}

// A long value lives in sys$blob: a worker leaves the row to the calling thread, which goes on
// with a cursor from there; no row is lost or given twice. The row's tag is a long value where
// the others' are short: a summary of its leaf holds the reference, which stops the worker too.
TEST_F(ParallelScanTest, ALongValueInTheMiddleIsReadWhereItLies) {
  makeTable(300);
  db_->Close();
  {
    db::OpenError error;
    auto file = db::pagestore::DatabaseFile::open(path(), error);
    ASSERT_TRUE(file);
    uint32_t blob = 0;
    ASSERT_TRUE(db::tree::putLongValue(*file, std::string(9000, 'L'), &blob));
    std::string reference(4, '\0');
    db::bytes::put32(reinterpret_cast<uint8_t*>(reference.data()), blob);
    const db::tree::Item longValue{1, db::format::type::kLongVarchar, reference};
    ASSERT_TRUE(db::tree::insertRow(*file, "4", dbtest::row({dbtest::integer(0, 300), longValue, {2, longValue.type, reference}}),
                                    {}, false));
    ASSERT_TRUE(file->close());
  }
  reopen();
  insertRows(301, 600);
  db_->Commit();
  reopen();
  expectSameRows("select n, body from t", 2);
  expectSameRows("select tag, n from t", 2);
  expectSameRows("select tag, n from t", 2);  // now from the leaves' summaries
  EXPECT_EQ(selectAll(*db_, "select body, tag from t where n = 300").rows,
            Rows({{std::string(9000, 'L'), std::string(9000, 'L')}}));
}

TEST_F(ParallelScanTest, ADamagedPageEndsTheScanAsItEndsTheCursor) {
  makeTable(600);
  db_->Close();
  std::string bytes = dbtest::readFile(path());
  const uint32_t damaged = uint32_t((bytes.size() - db::format::kHeaderSize) / db::format::kPageSize * 2 / 3);
  db::bytes::put16(reinterpret_cast<uint8_t*>(bytes.data()) + db::format::pageOffset(damaged) + db::format::kPageUsed,
                   9000);  // used bytes beyond the data area
  dbtest::writeFile(path(), bytes);
  reopen();
  const Rows expected = selectAll(*db_, "select n, tag from t").rows;
  const std::string cursorError = db_->ErrorMessage();
  ASSERT_NE(cursorError, "");
  const Scanned scanned = scanAll(*db_, "select n, tag from t", 2);
  EXPECT_FALSE(scanned.ok);
  EXPECT_EQ(db_->ErrorMessage(), cursorError);
  EXPECT_GT(scanned.rows.size(), 100u);
  EXPECT_TRUE(scanned.rows == expected);
}

TEST_F(ParallelScanTest, AFileCutShortUnderTheScanGivesAnError) {
  makeTable(600);
  reopen();
  std::filesystem::resize_file(path(), std::filesystem::file_size(path()) / 2);  // another program's doing
  const Scanned scanned = scanAll(*db_, "select n, tag from t", 2);
  EXPECT_FALSE(scanned.ok);
  EXPECT_EQ(db_->ErrorCode(), db::code::kRead) << db_->ErrorMessage();
  const Rows expected = selectAll(*db_, "select n, tag from t").rows;
  EXPECT_EQ(db_->ErrorCode(), db::code::kRead) << db_->ErrorMessage();
  EXPECT_TRUE(scanned.rows == expected);
}

// A file the system does not hold is read by the calling thread, its pages in the order they
// lie; one the system holds by the threads. Either way a scan of a file just opened (no page in
// the engine's cache, no summary) gives the cursor's rows, and a disk that stops giving its
// data part-way ends the scan with the cursor's error after the rows before it.
TEST_F(ParallelScanTest, FromTheDiskOrTheSystemsCacheTheRowsAreTheCursors) {
  makeTable(600);
  db_->Close();
  const uint64_t pages = (std::filesystem::file_size(path()) - db::format::kHeaderSize) / db::format::kPageSize;
  for (const bool held : {true, false}) {
    for (const uint64_t failFrom : {uint64_t(0), db::format::pageOffset(uint32_t(pages * 2 / 3))}) {
      SCOPED_TRACE(std::string(held ? "held by the system" : "from the disk") + (failFrom ? ", failing" : ""));
      dbtest::CountingFileSystem counting;
      counting.cached = held;
      testsupport::ScopedFileSystem installed{counting};
      reopen();
      counting.failFromOffset = failFrom;
      const Scanned scanned = scanAll(*db_, "select n, tag from t where tag = 'even' or n > 300", 2);
      const int scanError = db_->ErrorCode();
      reopen();
      const Rows expected = selectAll(*db_, "select n, tag from t where tag = 'even' or n > 300").rows;
      EXPECT_EQ(scanned.ok, failFrom == 0) << db_->ErrorMessage();
      EXPECT_EQ(scanError, db_->ErrorCode()) << db_->ErrorMessage();
      EXPECT_EQ(scanned.rows.size(), failFrom ? expected.size() : 450u);
      EXPECT_TRUE(scanned.rows == expected);
      if (failFrom) {
        EXPECT_GT(scanned.rows.size(), 200u);
      }
      counting.failFromOffset = 0;
      db_->Close();
    }
  }
}

// The rows of a small scan are kept: the same statement on an unchanged database reads no page,
// and every change of a row, and every undoing of one, makes it read the table again.
TEST_F(ParallelScanTest, AnUnchangedDatabaseAnswersTheSameScanFromMemory) {
  makeTable(600);
  dbtest::CountingFileSystem counting;
  testsupport::ScopedFileSystem installed{counting};
  reopen();
  const std::string statement = "select n, tag from t";
  expectSameRows(statement, 2);
  const uint64_t before = counting.reads;
  EXPECT_TRUE(scanAll(*db_, statement, 2).rows == selectAll(*db_, statement).rows);
  EXPECT_EQ(counting.reads, before);
  EXPECT_EQ(db_->shortcutsTaken().keptRows, 1u);
  struct Change {
    std::function<void()> make;
    bool rowsStay;  // the same scan after it is still answered from memory
  };
  const std::vector<Change> changes = {
      {[&] { db::testing::execute(*db_, {"delete from t where n = 5"}); }, false},
      {[&] { insertRows(700, 702); }, false},
      {[&] { db_->Rollback(); }, false},
      {[&] { db_->SQLExecute("update t set n = 99999999999 where n = 7"); }, true},  // refused before it changes a row
      {[&] { db::testing::execute(*db_, {"update t set tag = 'x' where n = 8"}); }, false},
      {[&] { db_->Commit(); }, true}};
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(scanAll(*db_, statement, 2).rows == selectAll(*db_, statement).rows);  // kept before the change
    const unsigned long kept = db_->shortcutsTaken().keptRows;
    changes[i].make();
    EXPECT_TRUE(scanAll(*db_, statement, 2).rows == selectAll(*db_, statement).rows);
    EXPECT_EQ(db_->shortcutsTaken().keptRows, kept + (changes[i].rowsStay ? 1 : 0));
  }
  db_->Close();  // before the file system it was opened through goes
}

// Rows that insertions add after the rows are kept are read on from there (a table without key
// columns only); any other change makes the scan read the table again. A read in between that
// purges a page at its first read leaves the rows kept: the purge takes only rows no scan gives.
// Each step is followed by a scan the cursor must agree with.
TEST_F(ParallelScanTest, RowsInsertedSinceTheRowsWereKeptComeAfterThem) {
  makeTable(600);
  db::testing::execute(*db_, {"create table k(name varchar, n integer, primary key (name))",
                              "insert into k (name, n) values ('m', 1)", "create table g(name varchar)",
                              "insert into g (name) values ('gone')"});
  db_->Commit();
  db::testing::execute(*db_, {"delete from g"});
  db_->Commit();
  reopen();  // g's leaf is purged at its first read
  struct Step {
    std::string name;
    std::function<void()> run;
    bool readOn;  // the scan of t reads on after the rows kept
  };
  const std::vector<Step> steps = {
      {"one record", [&] { insertRows(600, 601); }, true},
      {"a chain of records, committed", [&] { insertRows(601, 605); db_->Commit(); }, true},
      {"an INSERT statement", [&] { db::testing::execute(*db_, {"insert into t (n, body, tag) values (7000, 'b', 'odd')"}); }, true},
      {"a refused row, then one",
       [&] {
         db_->SQLExecute("insert into t (n, body, tag) values (99999999999, 'b', 'even')");
         EXPECT_TRUE(db_->Error());
         insertRows(605, 606);
       },
       false},
      {"a row of another table", [&] { db::testing::execute(*db_, {"insert into k (name, n) values ('a', 2)"}); }, true},
      {"one, a read of another table, one",
       [&] {
         insertRows(606, 607);
         EXPECT_EQ(selectAll(*db_, "select name from g").rows, Rows{});
         insertRows(607, 608);
       },
       true},
      {"a deletion, then one", [&] { db::testing::execute(*db_, {"delete from t where n = 3"}); insertRows(608, 609); }, false},
      {"one, then an update", [&] { insertRows(609, 610); db::testing::execute(*db_, {"update t set tag = 'x' where n = 4"}); }, false},
      {"one, rolled back", [&] { insertRows(610, 611); db_->Rollback(); }, false},
      {"one more", [&] { insertRows(611, 612); }, true}};
  for (const std::string statement : {"select n, tag from t where tag <> 'even'", "select name, n from k"}) {
    const bool inRowIdOrder = statement.find(" t ") != std::string::npos;
    EXPECT_TRUE(scanAll(*db_, statement, 2).rows == selectAll(*db_, statement).rows);
    for (const Step& step : steps) {
      SCOPED_TRACE(statement + ": " + step.name);
      step.run();
      const db::Database::Shortcuts before = db_->shortcutsTaken();
      expectSameRows(statement, 2);
      EXPECT_EQ(db_->shortcutsTaken().keptRowsReadOn - before.keptRowsReadOn, inRowIdOrder && step.readOn ? 1u : 0u);
      EXPECT_EQ(db_->shortcutsTaken().keptRows, before.keptRows);
    }
    db_->Rollback();
  }
}

class ThrowingPart final : public db::ScanPart {
 public:
  void Add(const db::ScannedRow& row) override {
    if (row.Field(1) == "123") throw std::runtime_error("no room");
  }
};

TEST_F(ParallelScanTest, AnExceptionFromAPartLeavesTheScanAndTheDatabaseSound) {
  makeTable(600);
  reopen();
  EXPECT_THROW(db_->ScanRows(
                   "select n from t", [] { return std::make_unique<ThrowingPart>(); }, [](db::ScanPart&) {}),
               std::runtime_error);
  expectSameRows("select n from t where n < 3", 1);
}

}  // namespace
