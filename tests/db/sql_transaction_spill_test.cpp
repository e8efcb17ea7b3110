// A write transaction that changes more pages than its budget: the oldest changed pages wait
// in a temporary file, and every statement reads them back as if they had stayed. The file
// a commit or a rollback leaves is byte for byte the one the same work leaves within the
// budget; a statement that fails part-way, with pages set aside, is put back; a temporary
// file that fails is a reported error and the database is not touched before the commit.
#include <gtest/gtest.h>

#include "db/pagestore/Status.h"
#include "support/DatabaseHelpers.h"
#include "support/TemporaryFiles.h"

namespace db::testing {
namespace {

constexpr size_t kFourPages = 4 * 8192;
constexpr size_t kAmple = size_t(256) << 20;

std::string quoted(size_t length, char c) { return "'" + std::string(length, c) + "'"; }

std::vector<std::string> rowsOf(int first, int last, size_t pad) {
  std::vector<std::string> statements;
  for (int n = first; n <= last; ++n) {
    const std::string number = std::to_string(n);
    statements.push_back("INSERT INTO t (n, pad, c) VALUES (" + number + ", " + quoted(pad, 'a' + n % 26) + ", " +
                         quoted(n == 450 ? 6000 : 10, 'c') + ")");
    statements.push_back("INSERT INTO k (a, b) VALUES (" + number + ", " + quoted(pad, 'k') + ")");
  }
  return statements;
}

// What the database shows and its file holds at each step of one piece of work.
struct Trace {
  std::vector<std::string> files;  // after each commit, rollback and the closing
  std::vector<Rows> shown;         // read within the transactions
  int temporaryFiles = 0;
};

Trace runWork(const std::string& path, size_t changedPageBytes) {
  dbtest::ScopedLimits limits(Limits{.changedPageBytes = changedPageBytes});
  dbtest::WatchedTemporaries temporaries;
  Trace trace;
  auto database = Database::Create(path);
  EXPECT_TRUE(database);
  if (!database) return trace;
  Database& db = *database;
  const auto step = [&](const char* ending) {
    execute(db, {ending});
    EXPECT_EQ(temporaries.files.live, 0) << "the spill file goes with its transaction";
    trace.files.push_back(dbtest::readFile(path));
  };
  execute(db, {"CREATE TABLE t (n INTEGER, pad VARCHAR, c VARCHAR)", "CREATE TABLE k (a INTEGER, b VARCHAR, PRIMARY KEY (a))"});
  step("COMMIT");
  execute(db, rowsOf(1, 600, 300));
  execute(db, {"UPDATE t SET pad = 'short' WHERE n < 100", "DELETE FROM k WHERE a > 250"});
  // Stopped by row 450's long c after it changed the rows before: none of them changes.
  db.SQLExecute("UPDATE t SET pad = " + quoted(3000, 'n'));
  EXPECT_EQ(db.ErrorCode(), code::kRowTooLarge);
  trace.shown.push_back(selectAll(db, "SELECT n, pad FROM t WHERE n > 95 AND n < 105").rows);
  trace.shown.push_back(selectAll(db, "SELECT COUNT(*), MAX(a) FROM k").rows);
  step("COMMIT");
  execute(db, rowsOf(601, 900, 500));
  execute(db, {"UPDATE t SET pad = 'every'", "DELETE FROM k WHERE a < 300"});
  trace.shown.push_back(selectAll(db, "SELECT n, pad FROM t WHERE n > 880").rows);
  step("ROLLBACK");
  trace.shown.push_back(selectAll(db, "SELECT COUNT(*), MIN(pad), MAX(n) FROM t").rows);
  EXPECT_TRUE(db.Check().empty());
  db.Close();
  trace.files.push_back(dbtest::readFile(path));
  trace.temporaryFiles = temporaries.files.made;
  return trace;
}

class TransactionSpill : public DatabaseTest {};

TEST_F(TransactionSpill, PastTheBudgetTheFileIsTheOneWithinIt) {
  const Trace within = runWork(folder_.file("within.rdb"), kAmple);
  const Trace past = runWork(folder_.file("past.rdb"), kFourPages);
  EXPECT_GE(past.temporaryFiles, within.temporaryFiles + 2);  // a spill file in each large transaction
  ASSERT_EQ(past.files.size(), within.files.size());
  for (size_t i = 0; i < within.files.size(); ++i) EXPECT_TRUE(past.files[i] == within.files[i]) << "file " << i;
  EXPECT_EQ(past.shown, within.shown);
  EXPECT_EQ(within.shown[0].size(), 9u);
  EXPECT_EQ(within.shown[1], (Rows{{"250", "250"}}));
  EXPECT_EQ(within.shown[3], (Rows{{"600", "0", "600"}}));
}

// The changed pages of the open transaction within a tiny budget, with the temporary file
// failing its writes (`writes`) or its reads: the statement that meets the failure reports
// it and leaves nothing of itself, the file is as it was, and once the disk works again the
// transaction goes on from that statement and is saved whole.
void checkFailingSpill(const std::string& path, bool writes) {
  dbtest::ScopedLimits limits(Limits{.changedPageBytes = kFourPages});
  dbtest::WatchedTemporaries temporaries;
  auto database = Database::Create(path);
  ASSERT_TRUE(database);
  Database& db = *database;
  execute(db, {"CREATE TABLE t (n INTEGER, pad VARCHAR, c VARCHAR)", "CREATE TABLE k (a INTEGER, b VARCHAR, PRIMARY KEY (a))", "COMMIT"});
  const std::string saved = dbtest::readFile(path);
  execute(db, rowsOf(1, 200, 300));
  ASSERT_GE(temporaries.files.made, 1);
  (writes ? temporaries.files.failWrites : temporaries.files.failReads) = true;
  // Insertions set more pages aside; the update reads those set aside before.
  std::vector<std::string> statements = rowsOf(201, 400, 300);
  statements.push_back("UPDATE t SET c = 'u'");
  size_t failed = 0;
  while (failed < statements.size() && (db.SQLExecute(statements[failed]), !db.Error())) ++failed;
  ASSERT_LT(failed, statements.size()) << "no statement met the failing temporary file";
  EXPECT_NE(db.ErrorMessage().find("temporary"), std::string::npos) << db.ErrorMessage();
  EXPECT_EQ(dbtest::readFile(path), saved);
  if (!writes) {  // the commit reads the pages set aside: it fails before it touches the file
    db.Commit();
    EXPECT_EQ(db.ErrorCode(), code::kWrite);
    EXPECT_EQ(dbtest::readFile(path), saved);
  }
  temporaries.files.failWrites = temporaries.files.failReads = false;
  execute(db, std::vector<std::string>(statements.begin() + long(failed), statements.end()));
  execute(db, {"COMMIT"});
  const Rows whole = {{"400", "400"}};  // no row twice: the failed statement left nothing
  EXPECT_EQ(selectAll(db, "SELECT COUNT(*), MAX(n) FROM t WHERE c = 'u'").rows, whole);
  EXPECT_TRUE(db.Check().empty());
  db.Close();
  auto reopened = Database::Open(path);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(selectAll(*reopened, "SELECT COUNT(*), MAX(n) FROM t WHERE c = 'u'").rows, whole);
  EXPECT_EQ(selectAll(*reopened, "SELECT COUNT(*) FROM k").rows, (Rows{{"400"}}));
  EXPECT_EQ(temporaries.files.live, 0);
}

TEST_F(TransactionSpill, AFailingTemporaryFileIsReportedAndTheDatabaseUntouched) {
  {
    SCOPED_TRACE("writes fail");
    checkFailingSpill(folder_.file("writes.rdb"), true);
  }
  {
    SCOPED_TRACE("reads fail");
    checkFailingSpill(folder_.file("reads.rdb"), false);
  }
}

}  // namespace
}  // namespace db::testing
