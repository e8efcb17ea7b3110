// ORDER BY and GROUP BY past the sort budget: sorted runs in a temporary file of the file
// layer while the result is read, none once the cursor is closed, the same rows as a sort in
// memory gives, the periodic task run once per row read for sorting, and a temporary file
// that fails reported as the statement's error with the database untouched.
#include <gtest/gtest.h>

#include "db/PeriodicTask.h"
#include "support/DatabaseHelpers.h"
#include "support/TemporaryFiles.h"

namespace db::testing {
namespace {

constexpr size_t kTinyBudget = 16 << 10;  // a few dozen of the rows below
constexpr size_t kAmpleBudget = 64 << 20;

const char* const kSorts[] = {
    "SELECT n, pad FROM t ORDER BY n DESC",
    "SELECT word, n FROM t ORDER BY word, n",
    "SELECT word, COUNT(*), MIN(n), MAX(n), pad FROM t GROUP BY word",
};

class Order : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    execute(*db_, {"CREATE TABLE t (n INTEGER, word VARCHAR, pad VARCHAR)"});
    for (int i = 0; i < 2000; ++i) {
      DatabaseRecord record;
      record.Column("n", std::to_string((i * 7919) % 2000));
      record.Column("word", "w" + std::to_string(i % 10));
      record.Column("pad", std::string(100 + i % 50, 'p'));
      db_->InsertRecord("t", record);
    }
    db_->Commit();
  }
  void TearDown() override { setPeriodicTask(nullptr); }

  // The rows of `statement` sorted within `budget`; *spilled tells whether a run file was made.
  Rows sortedWithin(size_t budget, const std::string& statement, bool* spilled) {
    dbtest::ScopedLimits limits(Limits{.sortBytes = budget});
    dbtest::WatchedTemporaries temporaries;
    auto cursor = db_->SQLSelect(statement);
    EXPECT_TRUE(cursor) << db_->ErrorMessage();
    if (!cursor) return {};
    Rows rows = readAll(*cursor).rows;
    *spilled = temporaries.files.made > 0;
    EXPECT_LE(temporaries.files.live, 1);  // a merge pass lets go of the file before it
    cursor->Close();
    EXPECT_EQ(temporaries.files.live, 0);
    return rows;
  }
};

TEST_F(Order, PastTheBudgetTheRowsAreThoseOfASortInMemory) {
  for (const char* statement : kSorts) {
    SCOPED_TRACE(statement);
    bool spilledInMemory = true, spilled = false;
    const Rows inMemory = sortedWithin(kAmpleBudget, statement, &spilledInMemory);
    const Rows fromRuns = sortedWithin(kTinyBudget, statement, &spilled);
    EXPECT_FALSE(spilledInMemory);
    EXPECT_TRUE(spilled);
    EXPECT_EQ(fromRuns, inMemory);
    ASSERT_FALSE(inMemory.empty());
  }
  bool spilled = false;
  const Rows descending = sortedWithin(kTinyBudget, kSorts[0], &spilled);
  ASSERT_EQ(descending.size(), 2000u);
  for (size_t i = 0; i < descending.size(); ++i) ASSERT_EQ(descending[i][0], std::to_string(1999 - i));
  const Rows groups = sortedWithin(kTinyBudget, kSorts[2], &spilled);
  ASSERT_EQ(groups.size(), 10u);
  for (size_t i = 0; i < groups.size(); ++i) {
    EXPECT_EQ(groups[i][0], "w" + std::to_string(i));
    EXPECT_EQ(groups[i][1], "200");
  }
}

TEST_F(Order, ThePeriodicTaskRunsOncePerRowSorted) {
  dbtest::ScopedLimits limits(Limits{.sortBytes = kTinyBudget});
  int tasks = 0;
  setPeriodicTask([&] { ++tasks; });
  auto cursor = db_->SQLSelect(kSorts[0]);
  ASSERT_TRUE(cursor);
  EXPECT_EQ(tasks, 2000);
}

// A run file that cannot be written or read back fails the statement; no row of a partial
// sort passes for its result, the file is not touched, and the run file goes.
TEST_F(Order, AFailingRunFileFailsTheStatement) {
  db_->Close();
  const std::string before = dbtest::readFile(path());
  reopen();
  for (const bool reads : {false, true}) {
    SCOPED_TRACE(reads ? "reads fail" : "writes fail");
    for (const char* statement : kSorts) {
      dbtest::ScopedLimits limits(Limits{.sortBytes = kTinyBudget});
      dbtest::WatchedTemporaries temporaries;
      (reads ? temporaries.files.failReads : temporaries.files.failWrites) = true;
      auto cursor = db_->SQLSelect(statement);
      if (cursor) readAll(*cursor);
      EXPECT_TRUE(db_->Error()) << statement;
      EXPECT_NE(db_->ErrorMessage().find("temporary"), std::string::npos) << db_->ErrorMessage();
      if (cursor) cursor->Close();
      EXPECT_EQ(temporaries.files.live, 0);
    }
  }
  db_->Close();
  EXPECT_EQ(dbtest::readFile(path()), before);
}

// ORDER BY the key of a keyed table, whose scan gives its rows in key order, against the same
// rows in a keyless copy written in another order: the same rows byte for byte, both directions,
// with a condition, with a key column left NULL (first in the key order, last in a sort), and
// past the sort budget.
class KeyOrder : public DatabaseTest {};

TEST_F(KeyOrder, AnOrderByTheKeyGivesTheRowsOfASort) {
  Database* db = db_.get();
  execute(*db, {"CREATE TABLE kk (k INTEGER NOT NULL, w VARCHAR, n INTEGER, PRIMARY KEY (k, w))",
                "CREATE TABLE kl (k INTEGER, w VARCHAR, n INTEGER)"});
  for (int i = 0; i < 1500; ++i) {
    const int k = (i * 7919) % 500 - 250;
    const std::string w = i % 3 == 0 ? "NULL" : i % 3 == 1 ? "'w" + std::to_string(i % 11) + "'" : "'W" + std::to_string(i % 13) + "'";
    for (const char* table : {"kk", "kl"}) {  // a key met again is refused in kk: left out of kl too
      db->SQLExecute(std::string("INSERT INTO ") + table + " (k, w, n) VALUES (" + std::to_string(k) + ", " + w + ", " +
                     std::to_string(i) + ")");
      if (db->Error()) break;
    }
  }
  db->Commit();
  ASSERT_FALSE(db->Error()) << db->ErrorMessage();
  for (const char* order : {"ORDER BY k", "ORDER BY k DESC", "ORDER BY k, w", "ORDER BY k DESC, w DESC",
                            "ORDER BY k DESC, w", "ORDER BY 1 DESC", "WHERE k > 17 ORDER BY k DESC",
                            "WHERE k <= -3 ORDER BY k"}) {
    for (const char* fields : {"k, w, n", "n, w"}) {
      const std::string statement = std::string("SELECT ") + fields + " FROM {} " + order;
      SCOPED_TRACE(statement);
      const auto rowsOf = [&](const char* table, size_t budget) {
        dbtest::ScopedLimits limits(Limits{.sortBytes = budget});
        std::string text = statement;
        text.replace(text.find("{}"), 2, table);
        return selectAll(*db, text).rows;
      };
      const Rows sorted = rowsOf("kl", kAmpleBudget);
      ASSERT_GT(sorted.size(), 100u);
      EXPECT_EQ(rowsOf("kk", kAmpleBudget), sorted);
      EXPECT_EQ(rowsOf("kk", kTinyBudget), sorted);
      EXPECT_EQ(rowsOf("kl", kTinyBudget), sorted);
    }
  }
}

}  // namespace
}  // namespace db::testing
