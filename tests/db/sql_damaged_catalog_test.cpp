// A damaged catalog of tables: numbers in sys$tables and sys$fields rows that are no 32-bit
// integers (a double of 10^30 where a table identifier or a column ordinal belongs), and two
// columns of one table with one ordinal, make the file refuse to open as damaged, with no
// undefined conversion on the way.
#include <gtest/gtest.h>

#include <cstring>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/DatabaseFile.h"
#include "db/Database.h"
#include "db/tree/Tree.h"
#include "support/Rows.h"
#include "support/TempDir.h"

namespace {

using namespace db::format;

db::tree::Item hugeDouble(uint8_t column) {
  const double value = 1e30;
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  std::string bytes(8, '\0');
  db::bytes::put64(reinterpret_cast<uint8_t*>(bytes.data()), bits);
  return {column, type::kDouble, bytes};
}

TEST(DamagedCatalog, NumbersThatAreNoIntegersMakeTheFileDamaged) {
  struct Case {
    const char* tree;
    std::vector<db::tree::Item> row;
    db::tree::KeyColumns key;
  };
  const Case cases[] = {
      {kTablesTree, {hugeDouble(tablesColumn::kTableId), dbtest::text(tablesColumn::kName, "t")},
       {tablesColumn::kTableId}},
      {kFieldsTree,
       {dbtest::integer(fieldsColumn::kTableId, 4), hugeDouble(fieldsColumn::kOrdinal),
        dbtest::text(fieldsColumn::kName, "a")},
       {fieldsColumn::kTableId, fieldsColumn::kName}},
      // A second column of the ordinal "a" has: rows written for it would hold two items of it.
      {kFieldsTree,
       {dbtest::integer(fieldsColumn::kTableId, 4), dbtest::integer(fieldsColumn::kOrdinal, 0),
        dbtest::text(fieldsColumn::kName, "b")},
       {fieldsColumn::kTableId, fieldsColumn::kName}},
  };
  for (const Case& c : cases) {
    dbtest::TempDir dir;
    const std::string path = dir.file("a.rdb");
    auto database = db::Database::Create(path);
    database->SQLExecute("CREATE TABLE t (a INTEGER)");
    database->Close();
    {
      db::OpenError error;
      auto file = db::pagestore::DatabaseFile::open(path, error);
      ASSERT_TRUE(file) << error.detail;
      ASSERT_TRUE(db::tree::insertRow(*file, c.tree, dbtest::row(c.row), c.key, false));
      ASSERT_TRUE(file->close());
    }
    db::OpenError error;
    EXPECT_FALSE(db::Database::Open(path, &error)) << c.tree;
    EXPECT_EQ(error.reason, db::OpenFailure::Damaged) << c.tree;
    EXPECT_NE(error.detail.find("The table list is damaged"), std::string::npos) << error.detail;
  }
}

}  // namespace
