// Page summaries: once a table's leaves have been read, scans that need only short columns
// walk the leaves' summaries instead of reading the pages again; what they read is what the
// pages hold, also for a column whose items were left out of a summary, and for rows whose
// columns are written more than once or not at all.
#include <gtest/gtest.h>

#include "db/pagestore/Bytes.h"
#include "db/tree/Tree.h"
#include "support/CountingFileSystem.h"
#include "support/DatabaseHelpers.h"
#include "support/Rows.h"
#include "support/TempDir.h"

namespace {

using db::pagestore::DatabaseFile;

int32_t integerColumn(const db::tree::TreeCursor& cursor, uint8_t column) {
  std::string_view bytes = cursor.column(column).bytes;
  return bytes.size() == 4 ? int32_t(db::bytes::get32(reinterpret_cast<const uint8_t*>(bytes.data()))) : -1;
}

// Scans the table, reading its keys (and, with `texts`, its texts); returns the file reads.
uint64_t scan(DatabaseFile& file, dbtest::CountingFileSystem& counting, bool texts) {
  const uint64_t before = counting.reads;
  std::unique_ptr<db::tree::TreeCursor> cursor;
  EXPECT_TRUE(db::tree::TreeCursor::open(file, dbtest::kTable, {0}, std::nullopt, cursor));
  int32_t expected = 1;
  for (bool found = true; cursor->next(&found) && found; ++expected) {
    EXPECT_EQ(integerColumn(*cursor, 0), expected);
    if (texts) {
      EXPECT_EQ(cursor->column(1).bytes, std::string(300, char('a' + expected % 26)));
    }
  }
  EXPECT_EQ(expected, 2001);
  return counting.reads - before;
}

TEST(PageSummaries, ScansOfShortColumnsReadTheLeavesOnlyOnce) {
  dbtest::TempDir dir;
  const std::string path = dir.file("a.rdb");
  {
    auto created = dbtest::newDatabase(path);
    for (int32_t k = 1; k <= 2000; ++k)
      ASSERT_TRUE(dbtest::insertKeyed(*created, dbtest::kTable, k, std::string(300, char('a' + k % 26))));
    ASSERT_TRUE(created->close());
  }
  dbtest::CountedDatabase counted(path, 4);  // far fewer pages than the table has
  ASSERT_TRUE(counted.file);
  EXPECT_GT(scan(*counted.file, counted.counting, false), 70u);
  EXPECT_LT(scan(*counted.file, counted.counting, false), 10u);  // the interior pages at most
  EXPECT_GT(scan(*counted.file, counted.counting, true), 70u);    // the texts are in the pages only
}

TEST(PageSummaries, AColumnLeftOutIsReadFromThePageWhereverItRepeats) {
  dbtest::TempDir dir;
  auto file = dbtest::newDatabase(dir.file("a.rdb"));
  ASSERT_TRUE(db::tree::createTree(*file, "byid"));
  const std::string longText(100, 'L');
  // Column 1 twice (the first item counts), column 2 short then long, column 3 absent.
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(db::tree::insertRow(*file, "byid",
                                    dbtest::row({dbtest::text(1, longText), dbtest::text(1, "short"),
                                                 dbtest::text(2, "s" + std::to_string(i)), dbtest::text(2, longText),
                                                 dbtest::integer(4, i)}),
                                    {}, false));
  ASSERT_TRUE(file->commit());
  for (int pass = 0; pass < 2; ++pass) {  // the second pass walks the summaries made by the first
    std::unique_ptr<db::tree::TreeCursor> cursor;
    ASSERT_TRUE(db::tree::TreeCursor::open(*file, "byid", {}, std::nullopt, cursor));
    int i = 0;
    for (bool found = true; cursor->next(&found) && found; ++i) {
      EXPECT_EQ(integerColumn(*cursor, 4), i);
      EXPECT_EQ(cursor->column(3).type, db::format::type::kNone);
      EXPECT_EQ(cursor->column(2).bytes, "s" + std::to_string(i));
      EXPECT_EQ(cursor->column(1).bytes, longText);
    }
    EXPECT_EQ(i, 40);
  }
}

class SummarizedRecords : public db::testing::DatabaseTest {};

TEST_F(SummarizedRecords, TheProgramsStatementsFindWhatThePagesHold) {
  db::testing::execute(*db_, {"create table allpagestore(id  varchar,TEXT varchar, URL varchar,DATE varchar)"});
  for (int n = 1; n <= 300; ++n) {
    db::DatabaseRecord record;
    record.Column("id", std::to_string(n));
    record.Column("TEXT", std::string(500, 'x') + " page " + std::to_string(n));
    record.Column("URL", "keys " + std::to_string(n));
    if (n % 7 != 0) record.Column("DATE", "1/1/24");  // every seventh has no date
    db_->InsertRecord("allpagestore", record);
  }
  db_->Commit();
  reopen();
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_EQ(db::testing::selectAll(*db_, "Select id from allpagestore where id >0").rows.size(), size_t(300 - pass));
    EXPECT_EQ(db::testing::selectAll(*db_, "Select * from allpagestore where id =250").rows,
              (db::testing::Rows{{"1/1/24", "250", std::string(500, 'x') + " page 250", "keys 250"}}));
    EXPECT_EQ(db::testing::selectAll(*db_, "Select id from allpagestore where DATE IS NULL").rows.size(), 42u);
    EXPECT_EQ(db::testing::selectAll(*db_, "Select URL from allpagestore where TEXT LIKE '%page 17'").rows,
              (db::testing::Rows{{"keys 17"}}));
    db::testing::execute(*db_, {"delete from allpagestore where id = " + std::to_string(100 + pass)});
    EXPECT_TRUE(db::testing::selectAll(*db_, "Select id from allpagestore where id =" + std::to_string(100 + pass)).rows.empty());
  }
  EXPECT_EQ(db::testing::selectAll(*db_, "Select id from allpagestore where id >0").rows.size(), 297u);
}

}  // namespace
