// ORDER BY and GROUP BY over a table larger than the sort budget: run files in the system
// temporary folder while the result is read, none once the cursor is closed, and the
// periodic task run once per row read for sorting.
#include <gtest/gtest.h>

#include <algorithm>

#include "db/PeriodicTask.h"
#include "support/DatabaseHelpers.h"
#include "support/TemporaryFolder.h"

namespace db::testing {
namespace {

class Order : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    execute(*db_, {"CREATE TABLE t (n INTEGER, word VARCHAR, pad VARCHAR)"});
    for (int i = 0; i < 2000; ++i) {
      DatabaseRecord record;
      record.Column("n", std::to_string((i * 7919) % 2000));
      record.Column("word", "w" + std::to_string(i % 10));
      record.Column("pad", std::string(2500, 'p'));  // 2000 rows of these pass the budget
      db_->InsertRecord("t", record);
    }
    db_->Commit();
  }
  void TearDown() override { setPeriodicTask(nullptr); }
};

TEST_F(Order, SortsPastTheBudgetThroughRunFiles) {
  dbtest::TempDir temporary;
  dbtest::TemporaryFolderOverride tmp(temporary.path());
  int tasks = 0;
  setPeriodicTask([&] { ++tasks; });
  auto cursor = db_->SQLSelect("SELECT n, pad FROM t ORDER BY n DESC");
  ASSERT_TRUE(cursor);
  EXPECT_EQ(tasks, 2000);
  EXPECT_EQ(dbtest::entryCount(temporary.path()), 1u);  // the rows spilled
  Result result = readAll(*cursor);
  ASSERT_EQ(result.rows.size(), 2000u);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(result.rows[size_t(i)][0], std::to_string(1999 - i));
  cursor->Close();
  EXPECT_EQ(dbtest::entryCount(temporary.path()), 0u);
}

TEST_F(Order, GroupsPastTheBudget) {
  dbtest::TempDir temporary;
  dbtest::TemporaryFolderOverride tmp(temporary.path());
  auto cursor = db_->SQLSelect("SELECT word, COUNT(*), MIN(n), pad FROM t GROUP BY word");
  ASSERT_TRUE(cursor);
  Result result = readAll(*cursor);
  ASSERT_EQ(result.rows.size(), 10u);
  EXPECT_EQ(result.rows[0][0], "w0");
  EXPECT_EQ(result.rows[9][0], "w9");
  for (const auto& row : result.rows) EXPECT_EQ(row[1], "200");
  EXPECT_EQ(result.rows[0][2], "0");
  cursor.reset();
  EXPECT_EQ(dbtest::entryCount(temporary.path()), 0u);
}

}  // namespace
}  // namespace db::testing
