// Seeks in the key order and joins through hashes or keys give exactly the rows, in exactly
// the order, of the nested loops the dialect describes. Each statement is checked against the
// same rows found without them: a condition that begins "c IS NULL OR", with c a column every
// row has, bounds nothing, and a join is spelled out as the nested loops themselves — for
// every row of the earlier tables, a SELECT of the later one with their values as literals.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "support/DatabaseHelpers.h"
#include "support/TemporaryFiles.h"

namespace db::testing {
namespace {

// Texts that read differently as each type: numbers with junk, case variants, dates, times.
const std::vector<std::string> kValues = {"1",  "01", "1x", "2",   "-2", "10",         "a",          "A",
                                          "b",  "B",  "ab", "aB",  "",   "2001-1-2",   "2001-01-02", "7:30",
                                          "1.5", "1.50", "99999999999", "-40000"};

std::string literalOf(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// Notes the cursor's two fields as a row and moves it on.
void takeTwoFields(db::DatabaseCursor& cursor, Rows& rows) {
  rows.push_back({cursor.IdxField(1)->StringValue(), cursor.IdxField(2)->StringValue()});
  cursor.MoveNext();
}

class Plans : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    std::mt19937 random(20250105);
    const auto value = [&] { return kValues[random() % kValues.size()]; };
    // Tables without a key get repeated values and missing ones; keyed ones distinct keys.
    for (const std::string definition :
         {"tv (v VARCHAR, n INTEGER)", "ti (v INTEGER, n INTEGER)", "tf (v DOUBLE, n INTEGER)",
          "tg (v FLOAT, n INTEGER)", "td (v DATE, n INTEGER)", "tw (v SMALLINT, n INTEGER)"}) {
      const std::string name = definition.substr(0, 2);
      execute(*db_, {"CREATE TABLE " + definition});
      for (int n = 0; n < 30; ++n) {
        // Values a type cannot take (a date of "a") are refused: the row is not there.
        db_->SQLExecute(n % 7 == 3 ? "INSERT INTO " + name + " (n) VALUES (" + std::to_string(n) + ")"
                                   : "INSERT INTO " + name + " (v, n) VALUES (" + literalOf(value()) + ", " +
                                         std::to_string(n) + ")");
      }
    }
    execute(*db_, {"CREATE TABLE tk (v INTEGER NOT NULL, n INTEGER, PRIMARY KEY (v))",
                   "CREATE TABLE ts (v VARCHAR NOT NULL, n INTEGER, PRIMARY KEY (v))",
                   "CREATE TABLE tm (v VARCHAR, n INTEGER NOT NULL, PRIMARY KEY (n, v))"});
    for (int n = 0; n < 40; ++n) {
      for (const std::string table : {"tk", "ts", "tm"})  // equal keys are refused
        db_->SQLExecute("INSERT INTO " + table + " (v, n) VALUES (" + literalOf(table == "tk" ? std::to_string(random() % 60 - 20) : value()) +
                        ", " + std::to_string(n % 5) + ")");
    }
    db_->Commit();
  }

  // The rows of `statement`, a join of `tables` (each "name alias") with `condition` on the
  // last one: the nested loops spelled out. `condition` names the earlier tables' values as
  // {0}, {1}, … and the last table's columns unqualified.
  Rows nestedLoops(const std::vector<std::string>& tables, const std::string& condition) {
    Rows rows;
    std::vector<Rows> outer;
    for (size_t i = 0; i + 1 < tables.size(); ++i) outer.push_back(selectAll(*db_, "SELECT n, v FROM " + tables[i]).rows);
    std::vector<size_t> at(outer.size(), 0);
    const auto literal = [&](std::string text) {
      for (size_t i = 0; i < outer.size(); ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        for (size_t found; (found = text.find(mark)) != std::string::npos;)
          text.replace(found, mark.size(), literalOf(outer[i][at[i]][1]));
      }
      return text;
    };
    std::function<void(size_t)> loop = [&](size_t level) {
      if (level == outer.size()) {
        // Every row has n: the condition stays what it was, and bounds no key.
        const std::string where = " WHERE n IS NULL OR " + literal(condition);
        for (const auto& inner : selectAll(*db_, "SELECT n FROM " + tables.back() + where).rows) {
          std::vector<std::string> row;
          for (size_t i = 0; i < outer.size(); ++i) row.push_back(outer[i][at[i]][0]);
          row.push_back(inner[0]);
          rows.push_back(row);
        }
        return;
      }
      for (at[level] = 0; at[level] < outer[level].size(); ++at[level]) loop(level + 1);
    };
    loop(0);
    return rows;
  }

  // What COUNT(*) over `rows` rows gives: one row, or none when there are none.
  static Rows countOf(size_t rows) { return rows == 0 ? Rows{} : Rows{{std::to_string(rows)}}; }

  // `select` + `condition` gives the rows it gives with "`every` IS NULL OR" before the
  // condition (`every` a column every row has), which bounds no key.
  void expectRowsOfTheWholeScan(const std::string& select, const std::string& every, const std::string& condition) {
    EXPECT_EQ(selectAll(*db_, select + condition).rows, selectAll(*db_, select + every + " IS NULL OR " + condition).rows)
        << select << condition;
  }
};

TEST_F(Plans, KeyRangesFindTheRowsOfTheWholeScan) {
  const std::vector<std::string> conditions = {
      "v = 3", "v = '3x'", "v = 99999999999", "v > 5", "v >= -3 AND v < 10", "v <= 0 AND n = 2",
      "v < -99999999999", "v > -99999999999 AND v <= 99999999999", "n = 1 AND v > 2 OR v = 7",
      "v = 4 AND v = 5", "v > 10 AND v < 12 AND n > 0"};
  for (const std::string& condition : conditions) {
    for (const std::string statement : {"SELECT v, n FROM tk WHERE ", "SELECT COUNT(*), SUM(n) FROM tk WHERE "})
      expectRowsOfTheWholeScan(statement, "v", condition);
  }
  for (const std::string& text : kValues) expectRowsOfTheWholeScan("SELECT v, n FROM ts WHERE ", "v", "v = " + literalOf(text));
}

// Further key columns bound the range while the ones before them are held to one value.
TEST_F(Plans, KeyRangesOnFurtherKeyColumnsFindTheRowsOfTheWholeScan) {
  execute(*db_, {"CREATE TABLE t3 (a INTEGER NOT NULL, b INTEGER, c SMALLINT, n INTEGER, PRIMARY KEY (a, b, c))"});
  // b = 3 and c = 9 stand for missing values: the columns are left out.
  for (int a = -1; a <= 3; ++a)
    for (int b = -2; b <= 3; ++b)
      for (const int c : {9, -1, 0, 4}) {
        std::string columns = "a, n", values = std::to_string(a) + ", " + std::to_string(a * 100 + b * 10 + c);
        if (b != 3) columns += ", b", values += ", " + std::to_string(b);
        if (c != 9) columns += ", c", values += ", " + std::to_string(c);
        execute(*db_, {"INSERT INTO t3 (" + columns + ") VALUES (" + values + ")"});
      }
  db_->Commit();
  for (const std::string condition :
       {"a = 1 AND b > 0", "a = 1 AND b <= 0", "b = 1 AND a = 2", "a = 1 AND b = 1 AND c >= 0", "a = 2 AND b = -2 AND c < 0",
        "a = 1 AND b = 1 AND c = 0", "a = 1 AND b = 1 AND b = 2", "a = 1 AND b > 99999999999", "a = 0 AND b < -99999999999",
        "a = 3 AND b >= -99999999999 AND b < 2", "a >= 2 AND b = 1", "a >= 1 AND a <= 2 AND b = 1", "a = 1 AND c = 4", "a = 1 AND b = 2 OR b = 0",
        "a = 1 AND b = 1 AND c = 40000"}) {
    for (const std::string statement : {"SELECT a, b, c, n FROM t3 WHERE ", "SELECT COUNT(*), SUM(n) FROM t3 WHERE "})
      expectRowsOfTheWholeScan(statement, "n", condition);
  }
  // The key (n, v) of tm: v bounded within one n.
  for (const std::string& text : kValues) expectRowsOfTheWholeScan("SELECT v, n FROM tm WHERE ", "n", "n = 2 AND v = " + literalOf(text));
}

TEST_F(Plans, UpdateAndDeleteByAKeyRangeChangeWhatTheWholeScanWould) {
  execute(*db_, {"CREATE TABLE twin (v INTEGER NOT NULL, n INTEGER, PRIMARY KEY (v))"});
  for (const auto& row : selectAll(*db_, "SELECT v, n FROM tk").rows)
    execute(*db_, {"INSERT INTO twin (v, n) VALUES (" + row[0] + ", " + row[1] + ")"});
  const std::vector<std::pair<std::string, std::string>> changes = {
      {"UPDATE {} SET n = 100 WHERE ", "v > 3 AND v < 15"},
      {"UPDATE {} SET v = 1000 WHERE ", "v = 7"},  // the key moves out of the range
      {"UPDATE {} SET v = -1000, n = 5 WHERE ", "v >= 20"},
      {"DELETE FROM {} WHERE ", "v <= -5 AND n <> 3"},
      {"DELETE FROM {} WHERE ", "v = 0"}};
  for (const auto& [change, condition] : changes) {
    const auto on = [&](const std::string& table) { return std::string(change).replace(change.find("{}"), 2, table); };
    db_->SQLExecute(on("tk") + condition);
    const int code = db_->ErrorCode();
    db_->SQLExecute(on("twin") + "v IS NULL OR " + condition);
    EXPECT_EQ(db_->ErrorCode(), code) << condition;
    EXPECT_EQ(selectAll(*db_, "SELECT v, n FROM tk").rows, selectAll(*db_, "SELECT v, n FROM twin").rows) << condition;
  }
}

TEST_F(Plans, JoinsGiveTheRowsOfTheNestedLoops) {
  const std::vector<std::string> tables = {"tv", "ti", "tf", "tg", "td", "tw", "tk", "ts", "tm"};
  for (const std::string& earlier : tables) {
    for (const std::string& later : tables) {
      SCOPED_TRACE(earlier + ", " + later);
      const std::string from = " FROM " + earlier + " x, " + later + " y WHERE ";
      const Rows expected = nestedLoops({earlier, later}, "v = {0}");
      EXPECT_EQ(selectAll(*db_, "SELECT x.n, y.n" + from + "x.v = y.v").rows, expected);
      EXPECT_EQ(selectAll(*db_, "SELECT x.n, y.n" + from + "y.v = x.v").rows, expected);
      EXPECT_EQ(selectAll(*db_, "SELECT x.n, y.n" + from + "x.v = y.v AND y.n > 2").rows,
                nestedLoops({earlier, later}, "v = {0} AND n > 2"));
      EXPECT_EQ(selectAll(*db_, "SELECT x.n, y.n" + from + "y.n = 1 OR x.v = y.v").rows,
                nestedLoops({earlier, later}, "n = 1 OR v = {0}"));
    }
  }
}

// COUNT(*) over a join counts the rows the nested loops give: with NULLs and repeated values,
// an extra condition on the last table, a last table compared with two earlier ones, and
// without a hash (the budget too small).
TEST_F(Plans, ACountOverAJoinCountsTheRowsOfTheNestedLoops) {
  struct Case {
    std::vector<std::string> tables;
    std::string where, condition;  // the join's condition, and the nested loops' on the last table
  };
  const std::vector<Case> cases = {
      {{"tv", "tv"}, "a.v = b.v", "v = {0}"},           {{"ti", "tk"}, "a.v = b.v", "v = {0}"},
      {{"tw", "ti"}, "b.v = a.v", "v = {0}"},           {{"tv", "ti"}, "a.v = b.v", "v = {0}"},
      {{"ts", "tm"}, "a.v = b.v", "v = {0}"},           {{"ti", "tv"}, "a.v = b.v AND b.n > 12", "v = {0} AND n > 12"},
      {{"tk", "tk"}, "a.v = b.v AND b.n > 99", "v = {0} AND n > 99"},
      {{"tv", "ti", "tk"}, "a.v = c.v AND b.v = c.v", "v = {0} AND v = {1}"},
      {{"tw", "tv", "ti"}, "a.v = c.v AND b.v = c.v", "v = {0} AND v = {1}"}};
  const auto check = [&](const std::string& when) {
    for (const Case& c : cases) {
      std::string from;
      for (size_t i = 0; i < c.tables.size(); ++i) from += (i ? ", " : " FROM ") + c.tables[i] + " " + char('a' + i);
      const Rows expected = countOf(nestedLoops(c.tables, c.condition).size());
      EXPECT_EQ(selectAll(*db_, "SELECT COUNT(*)" + from + " WHERE " + c.where).rows, expected) << when << from << " " << c.where;
      const Rows twice = expected.empty() ? Rows{} : Rows{{expected[0][0], expected[0][0]}};
      EXPECT_EQ(selectAll(*db_, "SELECT COUNT(*), COUNT(*)" + from + " WHERE " + c.where).rows, twice) << when << from;
    }
  };
  check("with a hash");
  dbtest::ScopedLimits limits(Limits{.joinHashBytes = 1});
  check("without a hash");
}

// A hash reads a table's leaves as they lie: in place in the file as saved (a table of many
// pages, after the file is opened again), or through the page cache where the transaction
// changed them (rows deleted, added and rewritten, not committed).
TEST_F(Plans, AJoinReadsItsTablesAsTheTransactionLeavesThem) {
  execute(*db_, {"CREATE TABLE tb (v INTEGER, n INTEGER)"});
  for (int n = 0; n < 3000; ++n)
    db_->SQLExecute("INSERT INTO tb (v, n) VALUES (" + std::to_string(n % 70 - 25) + ", " + std::to_string(n) + ")");
  db_->Commit();
  reopen();
  const auto check = [&](const std::string& when) {
    for (const auto& [earlier, later] : std::vector<std::pair<std::string, std::string>>{
             {"tk", "tb"}, {"tv", "tb"}, {"tv", "ti"}, {"ti", "tk"}, {"tw", "tw"}, {"tk", "tv"}, {"ts", "tm"}}) {
      // The join first, while the pages of tb lie only in the file.
      const Rows joined = selectAll(*db_, "SELECT x.n, y.n FROM " + earlier + " x, " + later + " y WHERE x.v = y.v").rows;
      EXPECT_EQ(joined, nestedLoops({earlier, later}, "v = {0}")) << when << ": " << earlier << ", " << later;
      EXPECT_EQ(selectAll(*db_, "SELECT COUNT(*) FROM " + earlier + " x, " + later + " y WHERE x.v = y.v").rows,
                countOf(joined.size()))
          << when << ": " << earlier << ", " << later;
    }
  };
  check("as saved");
  execute(*db_, {"DELETE FROM tb WHERE n > 1000 AND n < 1200", "INSERT INTO tb (v, n) VALUES (3, 5000)",
                 "UPDATE tb SET v = 1 WHERE n = 2500", "DELETE FROM ti WHERE n < 10", "DELETE FROM tk WHERE v > 5",
                 "DELETE FROM tm WHERE n = 2", "INSERT INTO tk (v, n) VALUES (1000, 7)",
                 "UPDATE tw SET v = 7 WHERE n > 20", "UPDATE tv SET v = 'b' WHERE n < 5"});
  check("changed");
}

// A table whose rows outgrow the hash's budget is walked again for every outer row (or, keyed
// by the column, sought in its tree): the same rows.
TEST_F(Plans, ATableTooLargeForAHashGivesTheSameRows) {
  // Read when a hash is built, so it holds for the database open already.
  dbtest::ScopedLimits limits(Limits{.joinHashBytes = 1});
  for (const std::string earlier : {"tv", "ti", "tw"}) {  // texts, and whole numbers bound as they are
    for (const std::string later : {"tv", "ti", "tk", "ts"}) {
      EXPECT_EQ(selectAll(*db_, "SELECT x.n, y.n FROM " + earlier + " x, " + later + " y WHERE x.v = y.v").rows,
                nestedLoops({earlier, later}, "v = {0}"))
          << earlier << ", " << later;
    }
  }
}

TEST_F(Plans, ALastTableComparedWithTwoEarlierOnesGivesTheRowsOfTheNestedLoops) {
  const std::vector<std::vector<std::string>> joins = {
      {"tv", "tv", "tv"}, {"tv", "ti", "tk"}, {"ti", "tv", "ts"}, {"td", "tv", "tv"}, {"tf", "tg", "ti"}, {"tm", "ts", "tv"},
      {"tk", "tw", "ti"}, {"tw", "tv", "tk"}, {"tv", "tf", "tw"}, {"tv", "ti", "tv"}, {"tk", "tw", "tf"}, {"ti", "tk", "td"}};
  for (const auto& join : joins) {
    SCOPED_TRACE(join[0] + ", " + join[1] + ", " + join[2]);
    const std::string from = " FROM " + join[0] + " a, " + join[1] + " b, " + join[2] + " c WHERE ";
    const Rows expected = nestedLoops(join, "v = {0} AND v = {1}");
    EXPECT_EQ(selectAll(*db_, "SELECT a.n, b.n, c.n" + from + "a.v = c.v AND b.v = c.v").rows, expected);
    EXPECT_EQ(selectAll(*db_, "SELECT a.n, b.n, c.n" + from + "c.v = b.v AND c.v = a.v").rows, expected);
  }
}

// A table changed while a cursor walks the join: the walk goes on as the nested loops would,
// the inner table's rows read as they are now from the row it stands on, the next outer row
// meeting the table as it is. Texts are grouped by bytes, whole numbers by value; a walk goes
// on after a row by its key (rebuilt from what was read ahead of a keyed row) or row ID.
TEST_F(Plans, AJoinWalkedWhileItsTablesChangeGoesOnAsTheNestedLoops) {
  struct Case {
    std::string type, key;
    std::vector<std::string> outer, inner, added;  // v of the rows with id 1, 2, …; of ids 5 and 6
    Rows expected;
  };
  const Rows inIdOrder = {{"1", "1"}, {"1", "2"}, {"1", "4"}, {"1", "5"}, {"2", "3"}, {"2", "6"}, {"3", "4"}, {"3", "5"}};
  const std::vector<Case> cases = {
      {"VARCHAR", "", {"'x'", "'y'", "'x'"}, {"'X'", "'x'", "'y'", "'x'"}, {"'x'", "'Y'"}, inIdOrder},
      {"VARCHAR", ", PRIMARY KEY (id)", {"'x'", "'y'", "'x'"}, {"'X'", "'x'", "'y'", "'x'"}, {"'x'", "'Y'"}, inIdOrder},
      {"INTEGER", "", {"1", "2", "1"}, {"1", "1", "2", "1"}, {"1", "2"}, inIdOrder},
      {"SMALLINT", ", PRIMARY KEY (id)", {"-1", "2", "-1"}, {"-1", "-1", "2", "-1"}, {"'-1'", "2"}, inIdOrder},
      // In key order: the outer rows 1, 3, 2; the inner ones with v = 1 before those with 2.
      {"INTEGER", ", PRIMARY KEY (v, id)", {"1", "2", "1"}, {"1", "1", "2", "1"}, {"1", "2"},
       {{"1", "1"}, {"1", "2"}, {"1", "4"}, {"1", "5"}, {"3", "4"}, {"3", "5"}, {"2", "3"}, {"2", "6"}}}};
  for (size_t c = 0; c < cases.size(); ++c) {
    const Case& test = cases[c];
    SCOPED_TRACE(test.type + test.key);
    const std::string outer = "outer" + std::to_string(c), inner = "inner" + std::to_string(c);
    for (const std::string& table : {outer, inner})
      execute(*db_, {"CREATE TABLE " + table + " (v " + test.type + ", id INTEGER NOT NULL" + test.key + ")"});
    const auto insert = [&](const std::string& table, const std::string& v, size_t id) {
      execute(*db_, {"INSERT INTO " + table + " (v, id) VALUES (" + v + ", " + std::to_string(id) + ")"});
    };
    for (size_t i = 0; i < test.outer.size(); ++i) insert(outer, test.outer[i], i + 1);
    for (size_t i = 0; i < test.inner.size(); ++i) insert(inner, test.inner[i], i + 1);
    auto cursor = db_->SQLSelect("SELECT o.id, i.id FROM " + outer + " o, " + inner + " i WHERE o.v = i.v");
    ASSERT_TRUE(cursor);
    Rows rows;
    const auto take = [&] { takeTwoFields(*cursor, rows); };
    take();  // (1, 1); the cursor stands on (1, 2)
    execute(*db_, {"DELETE FROM " + inner + " WHERE id = 2"});
    insert(inner, test.added[0], 5);
    take();  // (1, 2), read as it was; then on past the row gone to 4, and to 5 after it
    take();
    insert(inner, test.added[1], 6);
    execute(*db_, {"DELETE FROM " + inner + " WHERE id = 1"});
    while (!cursor->eof()) take();
    EXPECT_EQ(rows, test.expected);
  }
}

// The outermost table changed while a cursor walks the join: it goes on from the outer row it
// stands on, in its key order, meeting the rows added after that row and not the ones gone.
TEST_F(Plans, AJoinWhoseOuterTableChangesGoesOnFromTheOuterRowItStandsOn) {
  const std::vector<std::pair<std::string, Rows>> cases = {
      {"", {{"1", "1"}, {"2", "2"}, {"4", "2"}, {"0", "1"}}},  // row ID order: the rows added last
      {", PRIMARY KEY (id)", {{"1", "1"}, {"2", "2"}, {"4", "2"}}},
      {", PRIMARY KEY (v, id)", {{"1", "1"}, {"3", "1"}, {"2", "2"}, {"4", "2"}}}};
  for (size_t c = 0; c < cases.size(); ++c) {
    const auto& [key, expected] = cases[c];
    SCOPED_TRACE(key);
    const std::string outer = "o" + std::to_string(c), inner = "i" + std::to_string(c);
    execute(*db_, {"CREATE TABLE " + outer + " (v INTEGER NOT NULL, id INTEGER NOT NULL" + key + ")",
                   "CREATE TABLE " + inner + " (v INTEGER, id INTEGER)",
                   "INSERT INTO " + outer + " (v, id) VALUES (1, 1)", "INSERT INTO " + outer + " (v, id) VALUES (2, 2)",
                   "INSERT INTO " + outer + " (v, id) VALUES (1, 3)", "INSERT INTO " + inner + " (v, id) VALUES (1, 1)",
                   "INSERT INTO " + inner + " (v, id) VALUES (2, 2)"});
    auto cursor = db_->SQLSelect("SELECT o.id, i.id FROM " + outer + " o, " + inner + " i WHERE o.v = i.v");
    ASSERT_TRUE(cursor);
    Rows rows;
    const auto take = [&] { takeTwoFields(*cursor, rows); };
    take();
    execute(*db_, {"DELETE FROM " + outer + " WHERE id = 3", "INSERT INTO " + outer + " (v, id) VALUES (2, 4)",
                   "INSERT INTO " + outer + " (v, id) VALUES (1, 0)"});
    while (!cursor->eof()) take();
    EXPECT_EQ(rows, expected);
  }
}

}  // namespace
}  // namespace db::testing
