// Read errors met part-way through a statement or a walk of a cursor, for every read they can
// hit: a walk that ends early says so on its cursor, and keeps saying so after a Commit.
#include <gtest/gtest.h>

#include "db/Status.h"
#include "support/DatabaseHelpers.h"
#include "tests/support/FaultInjection.h"

namespace db::testing {
namespace {

using testsupport::FaultyFileSystem;

constexpr size_t kRows = 60;  // rows of some 1 KB: several leaves under an interior root

class ReadErrors : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    std::vector<std::string> ids;
    for (size_t i = 1; i <= kRows; ++i) ids.push_back(std::to_string(i));
    execute(*db_, {"create table allpagestore(id  varchar,TEXT varchar, URL varchar,DATE varchar)"});
    for (const std::string& id : ids) {
      DatabaseRecord record;
      record.Column("id", id);
      record.Column("TEXT", std::string(1000, 'a'));
      db_->InsertRecord("allpagestore", record);
    }
    db_->Commit();
    ASSERT_FALSE(db_->Error()) << db_->ErrorMessage();
  }
  void TearDown() override { db_.reset(); }  // its files belong to faulty_

  // Opens the file anew on the failing file system (so every page is read again) and arms
  // it: the k-th read from now on fails.
  void reopenFailingAtRead(uint64_t k) {
    db_->Close();
    faulty_.reset();
    db_ = Database::Open(path());
    ASSERT_TRUE(db_);
    faulty_.failAt(FaultyFileSystem::kRead, k, /*sticky=*/false);
  }

  FaultyFileSystem faulty_;
  testsupport::ScopedFileSystem installed_{faulty_};
};

TEST_F(ReadErrors, AWalkCutShortByAReadErrorSaysSoUntilItsCursorGoes) {
  uint64_t k = 1;
  for (;; ++k) {
    reopenFailingAtRead(k);
    auto cursor = db_->SQLSelect("Select id, TEXT from allpagestore where id >0");
    if (!cursor) {  // the first row could not be read
      EXPECT_EQ(db_->ErrorCode(), code::kRead) << k;
      continue;
    }
    const size_t rows = readAll(*cursor).rows.size();
    cursor->Close();
    db_->Commit();  // clears the Database's error, never the cursor's
    EXPECT_FALSE(db_->Error());
    if (!faulty_.hasFailed()) {
      EXPECT_EQ(rows, kRows);
      EXPECT_FALSE(cursor->Error());
      break;
    }
    EXPECT_TRUE(cursor->eof());
    EXPECT_TRUE(cursor->Error()) << "read " << k << " failed, the walk gave " << rows << " rows";
    EXPECT_EQ(cursor->ErrorCode(), code::kRead) << k;
    EXPECT_NE(cursor->ErrorMessage().find("injected"), std::string::npos) << cursor->ErrorMessage();
    cursor->MoveNext();  // a cursor an error ended stays at its end
    EXPECT_TRUE(cursor->eof());
  }
  EXPECT_GT(k, 3u);  // the walk reads the root and several leaves
}

}  // namespace
}  // namespace db::testing
