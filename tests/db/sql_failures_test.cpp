// Page-store failures seen through the Database: a commit the disk refuses, and a damaged
// page met by a statement, become the engine error; nothing is lost or reported as done.
#include <gtest/gtest.h>

#include "db/pagestore/Status.h"
#include "support/DatabaseHelpers.h"
#include "tests/support/FaultInjection.h"

namespace db::testing {
namespace {

using testsupport::FaultyFileSystem;

class Failures : public DatabaseTest {};

TEST_F(Failures, AFailedCommitIsReportedAndTheFileKeepsItsLastCommit) {
  FaultyFileSystem faulty;
  testsupport::ScopedFileSystem installed(faulty);
  db_.reset();
  db_ = Database::Create(path());  // on the failing file system
  ASSERT_TRUE(db_);
  makeRecordTable(*db_, {"1"});
  DatabaseRecord record;
  record.Column("id", "2");
  db_->InsertRecord("allpagestore", record);
  faulty.failAt(FaultyFileSystem::kWrite | FaultyFileSystem::kFlush, 1);
  db_->Commit();
  EXPECT_TRUE(db_->Error());
  EXPECT_EQ(db_->ErrorCode(), code::kWrite);
  EXPECT_FALSE(db_->ErrorMessage().empty());
  db_->Close();
  EXPECT_EQ(db_->ErrorCode(), code::kWrite);
  faulty.reset();
  reopen();
  EXPECT_EQ(selectAll(*db_, "Select id from allpagestore").rows, (Rows{{"1"}}));
  EXPECT_TRUE(db_->Check().empty());
}

// Closes the database and overwrites the page kind of page `page` with nonsense.
void damagePage(std::shared_ptr<Database>& database, const std::string& path, uint32_t page) {
  database->Close();
  std::string bytes = dbtest::readFile(path);
  bytes.replace(64 + size_t(page) * 8192, 4, "\x12\x34\x56\x78");
  dbtest::writeFile(path, bytes);
}

TEST_F(Failures, ADamagedCatalogFailsTheOpen) {
  makeRecordTable(*db_, {"1"});
  damagePage(db_, path(), 2);  // sys$fields
  const std::string before = dbtest::readFile(path());
  OpenError error;
  EXPECT_FALSE(Database::Open(path(), &error));
  EXPECT_EQ(error.code, 100);
  EXPECT_EQ(error.message, "Unable to open database file");
  EXPECT_EQ(error.reason, OpenFailure::Damaged);
  EXPECT_FALSE(error.detail.empty());
  EXPECT_EQ(dbtest::readFile(path()), before);
}

TEST_F(Failures, ADamagedPageFailsTheStatementThatMeetsIt) {
  makeRecordTable(*db_, {"1", "2"});
  damagePage(db_, path(), 4);  // the first user table's tree
  db_ = Database::Open(path());
  ASSERT_TRUE(db_);
  EXPECT_FALSE(db_->SQLSelect("Select id from allpagestore"));
  EXPECT_TRUE(db_->Error());
  EXPECT_NE(db_->ErrorCode(), 0);
  EXPECT_FALSE(db_->ErrorMessage().empty());
  DatabaseRecord record;
  record.Column("id", "3");
  db_->InsertRecord("allpagestore", record);
  EXPECT_TRUE(db_->Error());
  EXPECT_FALSE(db_->Check().empty());
}

}  // namespace
}  // namespace db::testing
