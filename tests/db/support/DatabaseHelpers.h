// Helpers for engine tests: a fresh database in a temporary folder, statements run with
// their errors checked, and cursors read out into plain tables of texts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/Database.h"
#include "support/TempDir.h"

namespace db::testing {

using Rows = std::vector<std::vector<std::string>>;

struct Result {
  std::vector<std::string> fields;
  Rows rows;
};

// Every row of the cursor from where it stands to EOF (MoveNext is not called at EOF).
Result readAll(DatabaseCursor& cursor);
// The rows of a SELECT; records a failure when the statement gives no cursor.
Result selectAll(Database& database, const std::string& statement);
// Runs statements through SQLExecute, recording a failure for any that sets an error.
void execute(Database& database, const std::vector<std::string>& statements);

// A test with a new database file "test.rdb" in its own temporary folder.
class DatabaseTest : public ::testing::Test {
 protected:
  DatabaseTest();
  void SetUp() override { ASSERT_TRUE(db_) << "cannot create " << path(); }
  std::string path() const { return folder_.file("test.rdb"); }
  void reopen();  // closes the database and opens the file again

  dbtest::TempDir folder_;
  std::shared_ptr<Database> db_;
};

// The record table of the application, with rows whose id texts are given.
void makeRecordTable(Database& database, const std::vector<std::string>& ids);

}  // namespace db::testing
