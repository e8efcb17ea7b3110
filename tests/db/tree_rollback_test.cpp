// Rollback: leaf entries of the transaction flip (rows it wrote end deleted, rows it
// deleted come back), interior entries stay as they are so the tree keeps working, the
// next row ID reaches the file, and deferred rows of the transaction are dropped.
#include <gtest/gtest.h>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/PageLayout.h"
#include "db/tree/Check.h"
#include "db/tree/Tree.h"
#include "support/Rows.h"
#include "support/TempDir.h"

namespace {

using db::pagestore::DatabaseFile;
using namespace db::format;
namespace page = db::pagestore::page;

const uint8_t* bytesOf(const std::string& entry) { return reinterpret_cast<const uint8_t*>(entry.data()); }

std::vector<int32_t> liveKeys(DatabaseFile& file) {
  std::vector<int32_t> keys;
  for (const std::string& row : dbtest::scanRows(file, dbtest::kTable, {0})) keys.push_back(dbtest::integerOf(row, 0));
  return keys;
}

// Positions a cursor on the row with `key`.
std::unique_ptr<db::tree::TreeCursor> cursorAt(DatabaseFile& file, int32_t key) {
  std::unique_ptr<db::tree::TreeCursor> cursor;
  EXPECT_TRUE(db::tree::TreeCursor::open(file, dbtest::kTable, {0}, std::nullopt, cursor));
  bool equal = false;
  EXPECT_TRUE(cursor->seek(db::tree::encodeKey({dbtest::integer(0, key)}), &equal));
  EXPECT_TRUE(equal);
  return cursor;
}

TEST(TreeRollback, FlipsLeafEntriesAndLeavesTheGrownTreeWorking) {
  dbtest::TempDir dir;
  auto file = dbtest::newDatabase(dir.file("a.rdb"));
  ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, 1000, "kept"));
  ASSERT_TRUE(file->commit());
  uint32_t firstNew = file->firstRowIdOfTransaction();

  for (int32_t k = 1; k <= 300; ++k) ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, k, std::string(400, 'r')));
  ASSERT_TRUE(cursorAt(*file, 1000)->deleteCurrent());
  ASSERT_FALSE(dbtest::rawEntries(*file, dbtest::kTable).interior.empty());  // the tree grew
  ASSERT_TRUE(file->rollback());

  dbtest::TreeEntries entries = dbtest::rawEntries(*file, dbtest::kTable);
  ASSERT_EQ(entries.leaf.size(), 301u);
  for (const std::string& entry : entries.leaf) {
    bool inserted = page::rowId(bytesOf(entry)) >= firstNew;
    EXPECT_EQ(page::status(bytesOf(entry)), inserted ? kDeleted : kLive);
    EXPECT_EQ(page::entryTransaction(bytesOf(entry)), 0u);
  }
  for (const std::string& entry : entries.interior) EXPECT_EQ(page::status(bytesOf(entry)), kLive);
  EXPECT_EQ(liveKeys(*file), std::vector<int32_t>{1000});
  EXPECT_TRUE(db::tree::checkStructure(*file).empty());

  // The same keys go in again, each once, in order.
  for (int32_t k = 300; k >= 1; --k) ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, k, "again")) << k;
  std::vector<int32_t> expected;
  for (int32_t k = 1; k <= 300; ++k) expected.push_back(k);
  expected.push_back(1000);
  EXPECT_EQ(liveKeys(*file), expected);
  EXPECT_TRUE(db::tree::checkStructure(*file).empty());
}

TEST(TreeRollback, RowsWrittenByTheTransactionEndDeletedEvenWhenDeletedAgain) {
  dbtest::TempDir dir;
  auto file = dbtest::newDatabase(dir.file("a.rdb"));
  ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, 1, "old"));
  ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, 2, "deleted before"));
  ASSERT_TRUE(cursorAt(*file, 2)->deleteCurrent());
  ASSERT_TRUE(file->commit());

  ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, 3, "new, then deleted"));
  ASSERT_TRUE(cursorAt(*file, 3)->deleteCurrent());
  // An update of row 1 with the same key writes it anew, then updates that new row again.
  for (const char* text : {"first update", "second update"}) {
    auto cursor = cursorAt(*file, 1);
    ASSERT_TRUE(cursor->replaceCurrent(dbtest::row({dbtest::integer(0, 1), dbtest::text(1, text)})));
    ASSERT_TRUE(cursor->close());
  }
  ASSERT_TRUE(file->rollback());
  std::vector<std::string> rows = dbtest::scanRows(*file, dbtest::kTable, {0});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(dbtest::textOf(rows[0], 1), "old");
}

TEST(TreeRollback, TheNextRowIdReachesTheFile) {
  dbtest::TempDir dir;
  std::string path = dir.file("a.rdb");
  auto file = dbtest::newDatabase(path);
  uint32_t lastGiven = 0;
  for (int32_t k = 1; k <= 5; ++k)
    ASSERT_TRUE(db::tree::insertRow(*file, dbtest::kTable, dbtest::row({dbtest::integer(0, k)}), {0}, true, &lastGiven));
  ASSERT_TRUE(file->rollback());
  file->abandon();  // the process ends without closing
  db::OpenError error;
  file = DatabaseFile::open(path, error);
  ASSERT_TRUE(file) << error.detail;
  EXPECT_GT(file->takeRowId(), lastGiven);
}

TEST(TreeRollback, DeferredRowsOfTheTransactionAreDropped) {
  dbtest::TempDir dir;
  auto file = dbtest::newDatabase(dir.file("a.rdb"));
  ASSERT_TRUE(db::tree::createTree(*file, "byid"));
  ASSERT_TRUE(db::tree::insertRow(*file, "byid", dbtest::row({dbtest::text(1, "row")}), {}, false));
  ASSERT_TRUE(file->commit());
  std::unique_ptr<db::tree::TreeCursor> cursor;
  ASSERT_TRUE(db::tree::TreeCursor::open(*file, "byid", {}, std::nullopt, cursor));
  bool found = false;
  ASSERT_TRUE(cursor->next(&found));
  ASSERT_TRUE(cursor->replaceCurrent(dbtest::row({dbtest::text(1, "updated")})));  // deferred: the row ID changes
  ASSERT_TRUE(file->rollback());
  ASSERT_TRUE(cursor->next(&found));  // the scan ends and would write its deferred rows
  EXPECT_FALSE(found);
  std::vector<std::string> rows = dbtest::scanRows(*file, "byid");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(dbtest::textOf(rows[0], 1), "row");
}

}  // namespace
