// The page cache and the purge: deleted rows leave a page only when it is first read after
// the file was opened again, and once that opening commits; the cache lets go of pages
// nobody holds, and reading such a page again does not purge it again; scans of a table
// larger than the cache find part of it cached the next time.
#include <gtest/gtest.h>
#include <unistd.h>

#include "db/pagestore/Bytes.h"
#include "support/CountingFileSystem.h"
#include "db/pagestore/PageLayout.h"
#include "db/tree/Check.h"
#include "db/tree/Tree.h"
#include "support/Rows.h"
#include "support/TempDir.h"
#include "tests/support/FaultInjection.h"

namespace {

using db::pagestore::DatabaseFile;
using namespace db::format;
namespace page = db::pagestore::page;

// Deletes every row whose key is a multiple of `step`.
void deleteEvery(DatabaseFile& file, int step) {
  std::unique_ptr<db::tree::TreeCursor> cursor;
  ASSERT_TRUE(db::tree::TreeCursor::open(file, dbtest::kTable, {0}, std::nullopt, cursor));
  for (bool found = true; cursor->next(&found) && found;) {
    if (dbtest::integerOf(cursor->rowImage(), 0) % step == 0) {
      ASSERT_TRUE(cursor->deleteCurrent());
    }
  }
}

// The deleted entries the table leaves of a file's bytes hold.
size_t deletedEntriesIn(const std::string& file) {
  size_t deleted = 0;
  for (uint32_t number = 0; pageOffset(number + 1) <= file.size(); ++number) {
    const auto* image = reinterpret_cast<const uint8_t*>(file.data()) + pageOffset(number);
    if (page::kind(image) != kTableLeaf) continue;
    for (uint32_t offset = 0; offset < page::used(image); offset += page::entryLength(page::data(image) + offset))
      deleted += page::status(page::data(image) + offset) == kDeleted;
  }
  return deleted;
}

uint32_t usedOfPage(const std::string& file, uint32_t number) {
  return db::bytes::get16(reinterpret_cast<const uint8_t*>(file.data()) + pageOffset(number) + kPageUsed);
}

TEST(PagestoreCache, DeletedRowsStayUntilTheirPageIsReadAfterReopening) {
  dbtest::TempDir dir;
  std::string path = dir.file("a.rdb");
  auto file = dbtest::newDatabase(path);
  for (int32_t k = 1; k <= 3; ++k) ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, k, "row"));
  ASSERT_TRUE(file->commit());
  uint32_t threeRows = usedOfPage(dbtest::readFile(path), 4);
  deleteEvery(*file, 2);
  ASSERT_TRUE(file->close());
  EXPECT_EQ(usedOfPage(dbtest::readFile(path), 4), threeRows);  // still there, marked deleted

  db::OpenError error;
  file = DatabaseFile::open(path, error);
  EXPECT_FALSE(file->inWriteTransaction());
  EXPECT_EQ(dbtest::rawEntries(*file, dbtest::kTable).leaf.size(), 2u);  // the first read purged it
  EXPECT_TRUE(file->inWriteTransaction());  // merely reading began a write transaction
  ASSERT_TRUE(file->close());
  std::string after = dbtest::readFile(path);
  EXPECT_EQ(usedOfPage(after, 4), threeRows * 2 / 3);
  EXPECT_EQ(dbtest::textOf(after.substr(pageOffset(4) + kPageHeaderSize), 1), "row");
}

TEST(PagestoreCache, ClearPagesAreLetGoAndReadAgainWithoutAnotherPurge) {
  dbtest::TempDir dir;
  std::string path = dir.file("a.rdb");
  auto file = dbtest::newDatabase(path);
  for (int32_t k = 1; k <= 3000; ++k) ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, k, std::string(200, 'x')));
  ASSERT_TRUE(file->close());
  db::OpenError error;
  file = DatabaseFile::open(path, error);
  file->setCacheLimit(8);
  deleteEvery(*file, 3);  // changes about 80 pages: those stay cached until the commit
  ASSERT_TRUE(file->commit());
  size_t entriesWithDeleted = dbtest::rawEntries(*file, dbtest::kTable).leaf.size();
  EXPECT_EQ(entriesWithDeleted, 3000u);
  EXPECT_LE(file->cachedPageCount(), 16u);
  // Read twice more, through a cache far smaller than the tree: no page is purged again.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(dbtest::scanRows(*file, dbtest::kTable, {0}).size(), 2000u);
    EXPECT_EQ(dbtest::rawEntries(*file, dbtest::kTable).leaf.size(), entriesWithDeleted);
    EXPECT_LE(file->cachedPageCount(), 16u);
  }
  EXPECT_FALSE(file->inWriteTransaction());
}

// The purges of a scan through a cache far smaller than the table are all saved, the pages
// the cache let go made again at the commit; the next reading, which has nothing to purge,
// writes nothing at all.
TEST(PagestoreCache, PurgesOfAScanAreAllSavedAndAReadingThatChangesNothingWritesNothing) {
  dbtest::TempDir dir;
  std::string path = dir.file("a.rdb");
  auto file = dbtest::newDatabase(path);
  for (int32_t k = 1; k <= 3000; ++k) ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, k, std::string(200, 'x')));
  deleteEvery(*file, 3);
  ASSERT_TRUE(file->close());
  db::OpenError error;
  file = DatabaseFile::open(path, error);
  file->setCacheLimit(8);
  EXPECT_EQ(dbtest::scanRows(*file, dbtest::kTable, {0}).size(), 2000u);
  EXPECT_LE(file->cachedPageCount(), 16u);
  ASSERT_TRUE(file->close());
  EXPECT_EQ(deletedEntriesIn(dbtest::readFile(path)), 0u);

  const std::string before = dbtest::readFile(path);
  testsupport::FaultyFileSystem counting;
  testsupport::ScopedFileSystem installed(counting);
  file = DatabaseFile::open(path, error);
  file->setCacheLimit(8);
  EXPECT_EQ(dbtest::scanRows(*file, dbtest::kTable, {0}).size(), 2000u);
  EXPECT_FALSE(file->inWriteTransaction());
  ASSERT_TRUE(file->close());
  EXPECT_EQ(counting.changingCount(), 0u);
  EXPECT_TRUE(dbtest::readFile(path) == before);
}

TEST(PagestoreCache, AScanLargerThanTheCacheLeavesItsFirstPagesForTheNext) {
  dbtest::TempDir dir;
  std::string path = dir.file("a.rdb");
  {
    auto created = dbtest::newDatabase(path);
    for (int32_t k = 1; k <= 3000; ++k) ASSERT_TRUE(dbtest::insertKeyed(*created, dbtest::kTable, k, std::string(200, 'x')));
    ASSERT_TRUE(created->close());
  }
  dbtest::CountedDatabase counted(path, 40);  // about half the table's pages
  ASSERT_TRUE(counted.file);
  DatabaseFile& file = *counted.file;
  uint64_t before = counted.counting.reads;
  ASSERT_EQ(dbtest::scanRows(file, dbtest::kTable, {0}).size(), 3000u);
  const uint64_t firstScan = counted.counting.reads - before;
  EXPECT_GT(firstScan, 70u);
  for (int pass = 0; pass < 3; ++pass) {
    before = counted.counting.reads;
    ASSERT_EQ(dbtest::scanRows(file, dbtest::kTable, {0}).size(), 3000u);
    EXPECT_LT(counted.counting.reads - before, firstScan - 30) << "pass " << pass;
    EXPECT_LE(file.cachedPageCount(), 40u);
  }
}

// A scan reads the pages it meets first in place where it can; a page holding old deleted
// rows is read into the cache all the same, so that its first read purges it.
TEST(PagestoreCache, AScanPurgesThePagesItMeetsFirst) {
  dbtest::TempDir dir;
  std::string path = dir.file("a.rdb");
  {
    auto file = dbtest::newDatabase(path);
    for (int32_t k = 1; k <= 300; ++k) ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, k, std::string(300, 'x')));
    ASSERT_TRUE(file->commit());
    deleteEvery(*file, 2);
    ASSERT_TRUE(file->close());
  }
  const std::string before = dbtest::readFile(path);
  db::OpenError error;
  auto file = DatabaseFile::open(path, error);
  ASSERT_EQ(dbtest::scanRows(*file, dbtest::kTable, {0}).size(), 150u);
  ASSERT_TRUE(file->close());
  const std::string after = dbtest::readFile(path);
  uint32_t usedBefore = 0, usedAfter = 0;
  for (uint32_t page = 4; pageOffset(page + 1) <= after.size(); ++page) {
    usedBefore += usedOfPage(before, page);
    usedAfter += usedOfPage(after, page);
  }
  EXPECT_LT(usedAfter, usedBefore * 2 / 3);
}

// A file cut short by another program while it is open: the pages past its new end cannot be
// read, in place or not, and the scan reports it instead of ending the process.
TEST(PagestoreCache, PagesCutAwayUnderAnOpenFileAreReportedAsUnreadable) {
  dbtest::TempDir dir;
  std::string path = dir.file("a.rdb");
  {
    auto file = dbtest::newDatabase(path);
    for (int32_t k = 1; k <= 2000; ++k) ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, k, std::string(300, 'x')));
    ASSERT_TRUE(file->close());
  }
  db::OpenError error;
  auto file = DatabaseFile::open(path, error);
  ASSERT_TRUE(file);
  // Cut at a boundary of the system's pages, so that a mapped page past the end faults.
  ASSERT_EQ(::truncate(path.c_str(), off_t(pageOffset(40) / 4096 * 4096)), 0);
  for (int scan = 0; scan < 2; ++scan) {  // the second meets the cut pages again
    std::unique_ptr<db::tree::TreeCursor> cursor;
    ASSERT_TRUE(db::tree::TreeCursor::open(*file, dbtest::kTable, {0}, std::nullopt, cursor));
    db::Status status;
    int rows = 0;
    for (bool found = true; (status = cursor->next(&found)) && found;) ++rows;
    EXPECT_FALSE(status) << "scan " << scan;
    EXPECT_LT(rows, 2000);
  }
  file->abandon();
}

}  // namespace
