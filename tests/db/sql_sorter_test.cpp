// The ORDER BY sorter: its order rules, its budget with runs in a temporary file of the file
// layer, merges over several passes, stability, and the closing of its files.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "db/sql/Bytes.h"
#include "db/sql/Row.h"
#include "db/sql/Sorter.h"
#include "support/TemporaryFiles.h"

namespace db::sql {
namespace {

constexpr size_t kSmallBudget = 64000;  // so that a few thousand rows spill

Status add(Sorter& sorter, const Row& row) {
  std::vector<tree::ColumnView> fields;
  for (const Value& value : row) fields.push_back(value.view());
  return sorter.add(fields);
}

Row copied(const std::vector<tree::ColumnView>& fields) {
  Row row;
  for (const tree::ColumnView& field : fields) row.push_back({field.type, std::string(field.bytes)});
  return row;
}

std::vector<Row> sorted(const std::vector<Row>& rows, std::vector<SortKey> keys) {
  Sorter sorter(rows.front().size(), std::move(keys));
  for (const Row& row : rows) EXPECT_TRUE(add(sorter, row).isOk());
  EXPECT_TRUE(sorter.finish().isOk());
  std::vector<Row> result;
  for (bool found = true;;) {
    EXPECT_TRUE(sorter.next(&found).isOk());
    if (!found) return result;
    result.push_back(copied(sorter.current()));
  }
}

std::vector<std::string> firstFields(const std::vector<Row>& rows) {
  std::vector<std::string> texts;
  for (const Row& row : rows) texts.push_back(row[0].bytes);
  return texts;
}

TEST(SqlSorter, OrderRules) {
  // Texts through the collation table: upper case just before lower case, a prefix first.
  EXPECT_EQ(firstFields(sorted({{textValue("b")}, {textValue("B")}, {textValue("a")}, {textValue("ab")}, {textValue("A")}}, {{0}})),
            (std::vector<std::string>{"A", "a", "ab", "B", "b"}));
  // Integers numerically, DESC reversed, ties broken by the other fields in field order.
  auto rows = sorted({{integerValue(2), textValue("x")}, {integerValue(10), textValue("b")},
                      {integerValue(-1), textValue("c")}, {integerValue(10), textValue("a")}},
                     {{0, true}});
  std::vector<int32_t> numbers;
  for (const Row& row : rows) numbers.push_back(int32_t(readU32(row[0].bytes)));
  EXPECT_EQ(numbers, (std::vector<int32_t>{10, 10, 2, -1}));
  EXPECT_EQ(rows[0][1].bytes, "a");
  // Values without an order (doubles, NULL) come after ordered ones, before them in DESC,
  // and rows that meet two of them keep the order they came in.
  std::vector<Row> mixed = {{textValue("1"), doubleValue(5)}, {textValue("2"), Value{}},
                            {textValue("3"), textValue("k")}, {textValue("4"), doubleValue(1)}};
  EXPECT_EQ(firstFields(sorted(mixed, {{1}})), (std::vector<std::string>{"3", "1", "2", "4"}));
  EXPECT_EQ(firstFields(sorted(mixed, {{1, true}})), (std::vector<std::string>{"1", "2", "4", "3"}));
}

// Adds `rows`, then expects the sorter to give `expected`: equal first fields and, in the
// third, equal doubles (the arrival numbers that tell rows with equal keys apart).
void expectSorted(Sorter& sorter, const std::vector<Row>& rows, const std::vector<Row>& expected) {
  for (const Row& row : rows) ASSERT_TRUE(add(sorter, row).isOk());
  ASSERT_TRUE(sorter.finish().isOk());
  for (const Row& want : expected) {
    bool found = false;
    ASSERT_TRUE(sorter.next(&found).isOk());
    ASSERT_TRUE(found);
    ASSERT_EQ(sorter.current()[0].bytes, want[0].bytes);
    ASSERT_EQ(readDouble(sorter.current()[2].bytes), readDouble(want[2].bytes));
  }
  bool found = true;
  ASSERT_TRUE(sorter.next(&found).isOk());
  EXPECT_FALSE(found);
}

// Rows (key, pad, arrival number as a double): the double has no order, so rows with equal
// keys must come out in arrival order.
void checkSpilledSort(size_t padSize, size_t rowCount) {
  dbtest::WatchedTemporaries temporaries;
  std::mt19937 random(7);
  std::vector<Row> rows;
  for (size_t i = 0; i < rowCount; ++i) {
    rows.push_back({textValue(std::to_string(random() % 50)), textValue(std::string(padSize, '.')), doubleValue(double(i))});
  }
  std::vector<Row> expected = rows;
  std::stable_sort(expected.begin(), expected.end(), [](const Row& a, const Row& b) { return a[0].bytes < b[0].bytes; });
  {
    Sorter sorter(3, {{0}}, kSmallBudget);
    expectSorted(sorter, rows, expected);
    EXPECT_EQ(temporaries.files.live, 1);  // one run file, whatever the passes
  }
  EXPECT_EQ(temporaries.files.live, 0);
}

TEST(SqlSorter, SpillsPastTheBudgetAndMergesStably) {
  checkSpilledSort(100, 3000);   // a few runs, merged at once
  checkSpilledSort(3000, 1500);  // wide rows: more runs than can be open together
}

// Rows that come already in order, or in reverse order, are given as a stable sort gives them:
// in reverse order, rows with equal keys still in the order they came (the double, without
// an order, tells them apart). Also past the budget, where each run is in order on its own and
// the runs follow one another (read one after another), or share a key (merged).
TEST(SqlSorter, RowsInOrderOrInReverseOrderSortStably) {
  for (const size_t budget : {kSmallBudget, size_t(64) << 20}) {
    for (const int perKey : {1, 7}) {  // seven: ties cut by the ends of runs
      for (const bool reverse : {false, true}) {
        for (const bool descending : {false, true}) {
          SCOPED_TRACE(::testing::Message() << "budget " << budget << ", " << perKey << " rows a key"
                                            << (reverse ? ", reverse input" : "") << (descending ? ", DESC" : ""));
          std::vector<Row> rows;
          for (int i = 0; i < 3000; ++i) {
            const int key = reverse ? 3000 - i / perKey : i / perKey;
            rows.push_back({integerValue(key), textValue(std::string(40, 'p')), doubleValue(double(i))});
          }
          std::vector<Row> expected = rows;
          std::stable_sort(expected.begin(), expected.end(), [descending](const Row& a, const Row& b) {
            const int32_t x = int32_t(readU32(a[0].bytes)), y = int32_t(readU32(b[0].bytes));
            return descending ? x > y : x < y;
          });
          Sorter sorter(3, {{0, descending}}, budget);
          expectSorted(sorter, rows, expected);
        }
      }
    }
  }
}

TEST(SqlSorter, RowsWithinTheBudgetStayInMemory) {
  dbtest::WatchedTemporaries temporaries;
  Sorter sorter(1, {{0}}, kSmallBudget);
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(add(sorter, {textValue(std::string(100, char('a' + i % 26)))}).isOk());
  ASSERT_TRUE(sorter.finish().isOk());
  EXPECT_EQ(temporaries.files.made, 0);  // 200 records of about 220 bytes fit in 64,000
}

}  // namespace
}  // namespace db::sql
