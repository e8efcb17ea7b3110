// Scans of leaves whose summaries would not pay (short rows) walk copies of the pages as the
// file holds them: the page cache keeps none of those leaves, and a change made while a scan
// stands in such a copy is what the scan reads from then on.
#include <gtest/gtest.h>

#include <functional>

#include "db/pagestore/Bytes.h"
#include "db/tree/Tree.h"
#include "support/Rows.h"
#include "support/TempDir.h"

namespace {

using db::pagestore::DatabaseFile;
using db::tree::TreeCursor;

constexpr int32_t kRows = 3000;  // short rows: about 20 leaves

std::string payloadOf(int32_t key) { return "r" + std::to_string(key); }

// The saved table of newDatabase with rows keyed 1..kRows, opened again.
std::unique_ptr<DatabaseFile> savedTable(const std::string& path) {
  {
    auto made = dbtest::newDatabase(path);
    for (int32_t k = 1; k <= kRows; ++k) EXPECT_TRUE(dbtest::insertKeyed(*made, dbtest::kTable, k, payloadOf(k)));
    EXPECT_TRUE(made->close());
  }
  db::OpenError error;
  auto file = DatabaseFile::open(path, error);
  EXPECT_TRUE(file) << error.message;
  return file;
}

std::unique_ptr<TreeCursor> openScan(DatabaseFile& file) {
  std::unique_ptr<TreeCursor> cursor;
  EXPECT_TRUE(TreeCursor::open(file, dbtest::kTable, {0}, std::nullopt, cursor));
  return cursor;
}

int32_t keyOf(const TreeCursor& cursor) {
  std::string_view bytes = cursor.column(0).bytes;
  return bytes.size() == 4 ? int32_t(db::bytes::get32(reinterpret_cast<const uint8_t*>(bytes.data()))) : INT32_MIN;
}

TEST(ScanCopies, AScanOfShortRowsLeavesTheCacheAsItWas) {
  dbtest::TempDir dir;
  auto file = savedTable(dir.file("a.rdb"));
  const size_t cachedBefore = file->cachedPageCount();
  for (int pass = 0; pass < 2; ++pass) {
    auto cursor = openScan(*file);
    int32_t expected = 1;
    for (bool found = true; cursor->next(&found) && found; ++expected) {
      ASSERT_EQ(keyOf(*cursor), expected);
      ASSERT_EQ(cursor->column(1).bytes, payloadOf(expected));
    }
    EXPECT_EQ(expected, kRows + 1);
    ASSERT_TRUE(cursor->close());
    EXPECT_LE(file->cachedPageCount(), cachedBefore + 2) << "pass " << pass;  // the interior pages at most
  }
}

// Runs `change` on every row through a second cursor.
void changeThroughAnotherCursor(DatabaseFile& file, const std::function<void(TreeCursor&, int32_t key)>& change) {
  auto writer = openScan(file);
  for (bool more = true; writer->next(&more) && more;) change(*writer, keyOf(*writer));
  ASSERT_TRUE(writer->close());
}

std::vector<std::pair<int32_t, std::string>> nextRows(TreeCursor& scan, size_t count) {
  std::vector<std::pair<int32_t, std::string>> read;
  bool found = false;
  while (read.size() < count && scan.next(&found) && found) read.emplace_back(keyOf(scan), std::string(scan.column(1).bytes));
  return read;
}

TEST(ScanCopies, ChangesMadeWhileAScanStandsInACopyAreWhatItReads) {
  dbtest::TempDir dir;
  auto file = savedTable(dir.file("a.rdb"));
  auto scan = openScan(*file);
  EXPECT_EQ(nextRows(*scan, 10).back().first, 10);
  // Deletes in the leaf the scan stands in (12) and in one it has not entered yet (2000).
  changeThroughAnotherCursor(*file, [](TreeCursor& writer, int32_t key) {
    if (key == 12 || key == 2000) {
      ASSERT_TRUE(writer.deleteCurrent());
    }
  });
  EXPECT_EQ(keyOf(*scan), 10);
  EXPECT_EQ(scan->column(1).bytes, payloadOf(10));
  using Rows = std::vector<std::pair<int32_t, std::string>>;
  EXPECT_EQ(nextRows(*scan, 2), (Rows{{11, "r11"}, {13, "r13"}}));
  // A new text for 15 (the same key: the new image goes in before the old, moving the entries).
  changeThroughAnotherCursor(*file, [](TreeCursor& writer, int32_t key) {
    if (key == 15) {
      ASSERT_TRUE(writer.replaceCurrent(dbtest::row({dbtest::integer(0, 15), dbtest::text(1, "new")})));
    }
  });
  EXPECT_EQ(nextRows(*scan, 2), (Rows{{14, "r14"}, {15, "new"}}));
  int32_t rows = 14;
  for (bool found = true; scan->next(&found) && found; ++rows) EXPECT_NE(keyOf(*scan), 2000);
  EXPECT_EQ(rows, kRows - 2);
}

}  // namespace
