// The ORDER BY sorter: its order rules, its 64,000-byte budget with temporary run files in
// the system temporary folder, and their removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "db/pagestore/Format.h"
#include "db/sql/Bytes.h"
#include "db/sql/Sorter.h"
#include "support/TempDir.h"
#include "support/TemporaryFolder.h"

namespace db::sql {
namespace {

namespace type = format::type;

Value text(const std::string& bytes) { return textValue(bytes); }
Value integer(int32_t number) { return integerValue(number); }

std::vector<Row> sorted(std::vector<Row> rows, std::vector<SortKey> keys) {
  Sorter sorter(rows.front().size(), std::move(keys));
  for (Row& row : rows) EXPECT_TRUE(sorter.add(std::move(row)).isOk());
  EXPECT_TRUE(sorter.finish().isOk());
  std::vector<Row> result;
  for (bool found = true;;) {
    EXPECT_TRUE(sorter.next(&found).isOk());
    if (!found) return result;
    result.push_back(sorter.current());
  }
}

std::vector<std::string> firstFields(const std::vector<Row>& rows) {
  std::vector<std::string> texts;
  for (const Row& row : rows) texts.push_back(row[0].bytes);
  return texts;
}

TEST(SqlSorter, OrderRules) {
  // Texts through the collation table: upper case just before lower case, a prefix first.
  EXPECT_EQ(firstFields(sorted({{text("b")}, {text("B")}, {text("a")}, {text("ab")}, {text("A")}}, {{0}})),
            (std::vector<std::string>{"A", "a", "ab", "B", "b"}));
  // Integers numerically, DESC negated, ties broken by the other fields in field order.
  auto rows = sorted({{integer(2), text("x")}, {integer(10), text("b")}, {integer(-1), text("c")},
                      {integer(10), text("a")}},
                     {{0, true}});
  std::vector<int32_t> numbers;
  for (const Row& row : rows) numbers.push_back(int32_t(readU32(row[0].bytes)));
  EXPECT_EQ(numbers, (std::vector<int32_t>{10, 10, 2, -1}));
  EXPECT_EQ(rows[0][1].bytes, "a");
  // Values that cannot be compared (doubles, NULL) keep the order they came in.
  Value none{};
  Value real{type::kDouble, std::string(8, '\0')};
  EXPECT_EQ(firstFields(sorted({{text("3"), real}, {text("1"), none}, {text("2"), real}}, {{1}})),
            (std::vector<std::string>{"3", "1", "2"}));
}

TEST(SqlSorter, SpillsPastTheBudgetIntoRunFilesAndRemovesThem) {
  dbtest::TempDir folder;
  dbtest::TemporaryFolderOverride tmp(folder.path());
  std::mt19937 random(7);
  std::vector<Row> rows;
  for (int i = 0; i < 3000; ++i) {
    // 100-byte texts: 3000 rows are far over 64,000 bytes. Equal keys test the merge order.
    std::string key = std::to_string(random() % 500);
    rows.push_back({text(key + std::string(100 - key.size(), '.')), integer(i)});
  }
  std::vector<Row> expected = rows;
  std::stable_sort(expected.begin(), expected.end(), [](const Row& a, const Row& b) {
    return compareRows(a, b, {{0}}) < 0;
  });
  {
    Sorter sorter(2, {{0}});
    for (const Row& row : rows) ASSERT_TRUE(sorter.add(row).isOk());
    ASSERT_TRUE(sorter.finish().isOk());
    EXPECT_EQ(dbtest::entryCount(folder.path()), 1u);  // one run file at a time
    for (const Row& want : expected) {
      bool found = false;
      ASSERT_TRUE(sorter.next(&found).isOk());
      ASSERT_TRUE(found);
      ASSERT_EQ(sorter.current()[0].bytes, want[0].bytes);
      ASSERT_EQ(sorter.current()[1].bytes, want[1].bytes);
    }
    bool found = true;
    ASSERT_TRUE(sorter.next(&found).isOk());
    EXPECT_FALSE(found);
  }
  EXPECT_EQ(dbtest::entryCount(folder.path()), 0u);
}

TEST(SqlSorter, RowsWithinTheBudgetStayInMemory) {
  dbtest::TempDir folder;
  dbtest::TemporaryFolderOverride tmp(folder.path());
  Sorter sorter(1, {{0}});
  for (int i = 0; i < 600; ++i) ASSERT_TRUE(sorter.add({text(std::string(100, char('a' + i % 26)))}).isOk());
  ASSERT_TRUE(sorter.finish().isOk());
  EXPECT_EQ(dbtest::entryCount(folder.path()), 0u);  // 600 × 104 bytes fit in 64,000
}

}  // namespace
}  // namespace db::sql
