// SELECT over tables of every column type: conditions and their nesting, the comparison
// rules per type, LIKE, NULLs, joins with column-to-column predicates, ORDER BY, GROUP BY
// and aggregates, field names.
#include <gtest/gtest.h>

#include "support/DatabaseHelpers.h"

namespace db::testing {
namespace {

class Select : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    execute(*db_, {
        "CREATE TABLE people (id INTEGER NOT NULL, name VARCHAR(20), city CHAR, born DATE, wake TIME, "
        "height DOUBLE, score FLOAT, small SMALLINT, active BOOLEAN, note LONG VARCHAR, PRIMARY KEY (id))",
        "INSERT INTO people (id, name, city, born, wake, height, score, small, active, note) VALUES "
        "(3, 'carol', 'Paris', '1990-5-17', '6:45', 1.62, 2.5, -3, 'true', 'a long note')",
        "INSERT INTO people (id, name, city, born, wake, height, score, small, active) VALUES "
        "(1, 'Alice', 'Oslo', '2001-1-2', '7:30:15', 1.75, 1.5, 10, 'false')",
        "INSERT INTO people (id, name, city, height, small) VALUES (2, 'Bob', 'Oslo', 1.25, 10)",
        "INSERT INTO people (id, name) VALUES (4, 'bob')",
        "CREATE TABLE cities (city VARCHAR, country VARCHAR, rank INTEGER)",
        "INSERT INTO cities (city, country, rank) VALUES ('Oslo', 'Norway', 2)",
        "INSERT INTO cities (city, country, rank) VALUES ('paris', 'France', 1)",
    });
  }
};

TEST_F(Select, StatementsAndTheirRows) {
  struct Case {
    std::string statement;
    Rows rows;
  };
  const Case cases[] = {
      // Key order; conditions nest to the right: p AND q OR r is p AND (q OR r).
      {"SELECT id FROM people", {{"1"}, {"2"}, {"3"}, {"4"}}},
      {"SELECT id FROM people WHERE id = 1 AND name = 'x' OR id = 3", {}},
      {"SELECT id FROM people WHERE id = 1 OR id = 2 AND name = 'bob'", {{"1"}, {"2"}}},
      {"SELECT id FROM people WHERE id > 1 AND id < 4 AND small = 10 OR small = -3", {{"2"}, {"3"}}},
      // Integers: the literal read by the integer rule.
      {"SELECT id FROM people WHERE id = '1x'", {{"1"}}},
      {"SELECT id FROM people WHERE small <> 10", {{"3"}}},
      {"SELECT id FROM people WHERE id LIKE '1%'", {}},
      // Texts ignore case; "=" needs equal length; order by upper-cased bytes.
      {"SELECT id FROM people WHERE name = 'BOB'", {{"2"}, {"4"}}},
      {"SELECT id FROM people WHERE name = 'bo'", {}},
      {"SELECT id FROM people WHERE name >= 'b' AND name < 'c'", {{"2"}, {"4"}}},
      {"SELECT id FROM people WHERE name > 'BOB'", {{"3"}}},
      // LIKE is byte-exact over the whole text.
      {"SELECT id FROM people WHERE name LIKE 'b%'", {{"4"}}},
      {"SELECT id FROM people WHERE name LIKE '_o_'", {{"2"}, {"4"}}},
      {"SELECT id FROM people WHERE name NOT LIKE '%o%'", {{"1"}}},
      // Doubles and floats by Val; dates and times part by part; booleans never compare.
      {"SELECT id FROM people WHERE height > 1.7", {{"1"}}},
      {"SELECT id FROM people WHERE score = '2.5 points'", {{"3"}}},
      {"SELECT id FROM people WHERE born < '2000-01-01'", {{"3"}}},
      {"SELECT id FROM people WHERE born = 'soon'", {}},
      {"SELECT id FROM people WHERE wake >= '7:30'", {{"1"}}},
      {"SELECT id FROM people WHERE active = 'true'", {}},
      {"SELECT id FROM people WHERE note = 'a long note'", {}},
      // A missing value fails every comparison; IS [NOT] NULL tests for it.
      {"SELECT id FROM people WHERE city <> 'x'", {{"1"}, {"2"}, {"3"}}},
      {"SELECT id FROM people WHERE note IS NULL AND city IS NOT NULL", {{"1"}, {"2"}}},
      // Value-to-text: numbers, booleans, long values; dates and times read as empty.
      {"SELECT height, score, small, active, note, born, wake FROM people WHERE id = 3",
       {{"1.62", "2.5", "-3", "true", "a long note", "", ""}}},
      {"SELECT name, active, height FROM people WHERE id = 4", {{"bob", "", ""}}},
      // Qualifiers: aliases or table names.
      {"SELECT people.name FROM people WHERE people.id = 1", {{"Alice"}}},
      {"SELECT p.name FROM people p WHERE p.id = 1", {{"Alice"}}},
      // Joins: nested loops, first table outermost; the right-hand column needs a qualifier.
      {"SELECT p.name, c.country FROM people p, cities c WHERE p.city = c.city",
       {{"Alice", "Norway"}, {"Bob", "Norway"}, {"carol", "France"}}},
      {"SELECT p.name, c.country FROM people p, cities c WHERE c.city = p.city AND c.rank = 1",
       {{"carol", "France"}}},
      {"SELECT p.id, c.rank FROM people p, cities c WHERE p.id < c.rank", {{"1", "2"}}},
      {"SELECT p.id, c.rank FROM people p, cities c WHERE c.rank <= p.id AND p.id < 3",
       {{"1", "1"}, {"2", "2"}, {"2", "1"}}},
      {"SELECT p.id FROM people p, cities c WHERE p.city = city AND c.rank = 1", {{"1"}, {"2"}, {"3"}, {"4"}}},
      {"SELECT p.id FROM people p, cities c WHERE p.name = p.city AND c.rank = 2", {{"1"}, {"2"}, {"3"}, {"4"}}},
      // ORDER BY: collation order (upper case just before lower case), DESC, positions,
      // columns that are not selected. A missing value compares as the greater of two, so
      // DESC puts it first.
      {"SELECT name FROM people ORDER BY name", {{"Alice"}, {"Bob"}, {"bob"}, {"carol"}}},
      {"SELECT name, small FROM people ORDER BY 2 DESC, name", {{"bob", ""}, {"Alice", "10"}, {"Bob", "10"}, {"carol", "-3"}}},
      {"SELECT id FROM people WHERE id < 4 ORDER BY small, name DESC", {{"3"}, {"2"}, {"1"}}},
      // GROUP BY and aggregates; the group without a city sorts last, as missing values do.
      {"SELECT city, COUNT(*), SUM(small), AVG(height), MIN(id), MAX(score) FROM people GROUP BY city",
       {{"Oslo", "2", "20", "1.5", "1", "1.5"}, {"Paris", "1", "-3", "1.62", "3", "2.5"}, {"", "1", "0", "0", "4", "0"}}},
      {"SELECT COUNT(*), MAX(height), SUM(name) FROM people", {{"4", "1.75", "0"}}},
      {"SELECT COUNT(*) FROM people WHERE id > 9", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(selectAll(*db_, c.statement).rows, c.rows) << c.statement;
}

// An empty text and a missing value are two groups, whatever other values the column holds
// (the empty text sorts first among texts, so with no other text the two meet in the sort).
TEST_F(Select, AnEmptyTextIsNotGroupedWithMissingValues) {
  for (const std::string& other : {std::string(), std::string("x")}) {
    execute(*db_, {"CREATE TABLE g" + other + " (k VARCHAR, n INTEGER)",
                   "INSERT INTO g" + other + " (k, n) VALUES ('', 1)", "INSERT INTO g" + other + " (n) VALUES (2)",
                   "INSERT INTO g" + other + " (k, n) VALUES ('', 4)", "INSERT INTO g" + other + " (n) VALUES (8)"});
    Rows expected = {{"", "2", "5"}, {"", "2", "10"}};
    if (!other.empty()) {
      execute(*db_, {"INSERT INTO g" + other + " (k, n) VALUES ('x', 16)"});
      expected.insert(expected.begin() + 1, {"x", "1", "16"});
    }
    EXPECT_EQ(selectAll(*db_, "SELECT k, COUNT(*), SUM(n) FROM g" + other + " GROUP BY k").rows, expected) << other;
  }
}

TEST_F(Select, FieldNames) {
  struct Case {
    std::string statement;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"SELECT NAME, p.ID FROM people p WHERE id = 1", {"NAME", "p.ID"}},
      {"SELECT c.* FROM cities c", {"c.city", "c.country", "c.rank"}},
      {"SELECT * FROM cities, cities x WHERE x.rank = 0", {"city", "country", "rank", "city", "country", "rank"}},
      {"SELECT id FROM people ORDER BY name", {"id"}},  // the sort column is not counted
      {"SELECT COUNT(*), min(p.id) FROM people p", {"COUNT(*)", "MIN(p.id)"}},
  };
  for (const Case& c : cases) {
    auto cursor = db_->SQLSelect(c.statement);
    ASSERT_TRUE(cursor) << c.statement << ": " << db_->ErrorMessage();
    EXPECT_EQ(readAll(*cursor).fields, c.fields) << c.statement;
  }
}

TEST_F(Select, ChangesAreSeenAtOnceAndByUpdateAndDelete) {
  execute(*db_, {"UPDATE people SET name = 'Robert', small = 11 WHERE name = 'bob' AND id = 2"});
  EXPECT_EQ(selectAll(*db_, "SELECT id, name, small FROM people WHERE id = 2").rows, (Rows{{"2", "Robert", "11"}}));
  // A float column finds the value stored from the same text.
  execute(*db_, {"UPDATE people SET score = 1.1 WHERE id = 4"});
  EXPECT_EQ(selectAll(*db_, "SELECT id FROM people WHERE score = 1.1").rows, (Rows{{"4"}}));
  // Outside SELECT a right-hand identifier is literal text.
  execute(*db_, {"UPDATE people SET city = 'Rome' WHERE name = carol"});
  EXPECT_EQ(selectAll(*db_, "SELECT id FROM people WHERE city = 'Rome'").rows, (Rows{{"3"}}));
  // An invalid date leaves the row as it was; no error is reported.
  execute(*db_, {"UPDATE people SET born = 'never' WHERE id = 3"});
  EXPECT_EQ(selectAll(*db_, "SELECT id FROM people WHERE born = '1990-5-17'").rows, (Rows{{"3"}}));
  // A changed key: the row is written again in its new place, once.
  execute(*db_, {"UPDATE people SET id = 9 WHERE id = 1"});
  EXPECT_EQ(selectAll(*db_, "SELECT id, name FROM people").rows,
            (Rows{{"2", "Robert"}, {"3", "carol"}, {"4", "bob"}, {"9", "Alice"}}));
  // A key changed onto one another row has is refused as INSERT refuses it, and nothing of
  // the statement stays: whether that row is left alone or itself rewritten by it.
  for (const std::string refused : {"UPDATE people SET id = 2, name = 'x' WHERE id = 9",
                                    "UPDATE people SET id = 4 WHERE id > 2"}) {
    db_->SQLExecute(refused);
    EXPECT_EQ(db_->ErrorCode(), 2003) << refused;
    EXPECT_EQ(db_->ErrorMessage(), "Insert failed: primary key violation") << refused;
    EXPECT_EQ(selectAll(*db_, "SELECT id, name FROM people").rows,
              (Rows{{"2", "Robert"}, {"3", "carol"}, {"4", "bob"}, {"9", "Alice"}}))
        << refused;
  }
  // UPDATE and DELETE of a missing table or condition column change nothing, report nothing.
  execute(*db_, {"DELETE FROM nothing", "DELETE FROM people WHERE nothing = 1",
                 "UPDATE nothing SET a = 1", "DROP TABLE people"});
  EXPECT_EQ(selectAll(*db_, "SELECT id FROM people").rows.size(), 4u);
  execute(*db_, {"DELETE FROM people WHERE id >= 3 AND name LIKE '%o%'"});
  EXPECT_EQ(selectAll(*db_, "SELECT id FROM people").rows, (Rows{{"2"}, {"9"}}));
  // A column named twice in INSERT takes the later value.
  execute(*db_, {"INSERT INTO cities (city, country, CITY) VALUES ('a', 'b', 'c')"});
  EXPECT_EQ(selectAll(*db_, "SELECT * FROM cities WHERE country = 'b'").rows, (Rows{{"c", "b", ""}}));
  execute(*db_, {"DELETE FROM people"});
  EXPECT_TRUE(selectAll(*db_, "SELECT id FROM people").rows.empty());
}

TEST_F(Select, LongValuesAreReplacedThroughACursor) {
  // An invalid date abandons the whole change: the old long value is still there.
  auto cursor = db_->SQLSelect("SELECT note, born FROM people WHERE id = 3");
  ASSERT_TRUE(cursor);
  cursor->Edit();
  cursor->IdxField(1)->StringValue(std::string(20000, 'n'));
  cursor->IdxField(2)->StringValue("not a date");
  cursor->Update();
  EXPECT_FALSE(db_->Error());
  cursor->MoveNext();
  EXPECT_EQ(selectAll(*db_, "SELECT note FROM people WHERE id = 3").rows, (Rows{{"a long note"}}));

  cursor = db_->SQLSelect("SELECT note FROM people WHERE id = 3");
  ASSERT_TRUE(cursor);
  cursor->Edit();
  cursor->IdxField(1)->StringValue(std::string(20000, 'n'));
  cursor->Update();
  cursor->MoveNext();
  EXPECT_EQ(selectAll(*db_, "SELECT note, name FROM people WHERE id = 3").rows,
            (Rows{{std::string(20000, 'n'), "carol"}}));
  EXPECT_TRUE(db_->Check().empty());
}

// A row deleted or rewritten through a cursor is not written again before the cursor moves:
// a second Update (with or without a key) or an Update after DeleteRecord used to leave a
// second copy of the row, or bring the deleted one back. A row that a DELETE statement
// removed while the cursor stood on it stays deleted too.
TEST_F(Select, ARowIsRewrittenThroughACursorAtMostOnce) {
  struct Case {
    enum class Deleted { No, ByTheCursor, ByAStatement };
    std::string table;
    Deleted deleted;
    Rows rows;
  };
  using enum Case::Deleted;
  execute(*db_, {"CREATE TABLE plain (k INTEGER, v VARCHAR)", "CREATE TABLE keyed (k INTEGER, v VARCHAR, PRIMARY KEY (k))"});
  const Case cases[] = {
      {"plain", No, {{"2", "b"}, {"1", "first"}}},
      {"keyed", No, {{"1", "first"}, {"2", "b"}}},
      {"plain", ByTheCursor, {{"2", "b"}}},
      {"keyed", ByTheCursor, {{"2", "b"}}},
      {"plain", ByAStatement, {{"2", "b"}}},
      {"keyed", ByAStatement, {{"2", "b"}}},
  };
  for (const Case& c : cases) {
    execute(*db_, {"DELETE FROM " + c.table, "INSERT INTO " + c.table + " (k, v) VALUES (1, 'a')",
                   "INSERT INTO " + c.table + " (k, v) VALUES (2, 'b')"});
    auto cursor = db_->SQLSelect("SELECT k, v FROM " + c.table);
    ASSERT_TRUE(cursor);
    if (c.deleted == ByTheCursor) cursor->DeleteRecord();
    if (c.deleted == ByAStatement) execute(*db_, {"DELETE FROM " + c.table + " WHERE k = 1"});
    cursor->Edit();
    cursor->IdxField(2)->StringValue("first");
    cursor->Update();
    cursor->Edit();
    cursor->IdxField(2)->StringValue("second");
    cursor->Update();
    cursor->Close();
    EXPECT_EQ(selectAll(*db_, "SELECT k, v FROM " + c.table).rows, c.rows) << c.table << " " << int(c.deleted);
  }
  EXPECT_TRUE(db_->Check().empty());
}

// A column added while a cursor is open keeps its value when the cursor rewrites the row.
TEST_F(Select, UpdateKeepsColumnsAddedWhileTheCursorWasOpen) {
  auto cursor = db_->SQLSelect("SELECT city FROM cities");
  ASSERT_TRUE(cursor);
  execute(*db_, {"ALTER TABLE cities ADD zone INTEGER", "INSERT INTO cities (city, zone) VALUES ('Lima', 7)"});
  while (!cursor->eof() && cursor->IdxField(1)->StringValue() != "Lima") cursor->MoveNext();
  ASSERT_FALSE(cursor->eof());
  cursor->Edit();
  cursor->IdxField(1)->StringValue("Bergen");
  cursor->Update();
  cursor->Close();
  EXPECT_EQ(selectAll(*db_, "SELECT city, zone FROM cities WHERE zone = 7").rows, (Rows{{"Bergen", "7"}}));
}

TEST_F(Select, ACursorGoesOnWhileOthersWrite) {
  execute(*db_, {"CREATE TABLE log (n INTEGER, pad VARCHAR)"});
  auto insert = [&](int from, int to) {
    for (int n = from; n < to; ++n) {
      DatabaseRecord record;
      record.Column("n", std::to_string(n));
      record.Column("pad", std::string(200, 'p'));
      db_->InsertRecord("log", record);
    }
  };
  insert(0, 300);
  auto reader = db_->SQLSelect("SELECT n FROM log");
  ASSERT_TRUE(reader);
  for (int i = 0; i < 10; ++i) reader->MoveNext();
  insert(300, 2300);  // splits the pages the reader stands in and grows the tree
  execute(*db_, {"DELETE FROM log WHERE n < 5", "UPDATE log SET pad = 'q' WHERE n = 11"});
  std::vector<std::string> seen;
  for (; !reader->eof(); reader->MoveNext()) seen.push_back(reader->IdxField(1)->StringValue());
  ASSERT_EQ(seen.size(), 2290u);  // 10 .. 2299 written at the time they were met, then 11 again
  EXPECT_EQ(seen.front(), "10");
  EXPECT_EQ(seen[1], "12");
  EXPECT_EQ(seen[2288], "2299");
  EXPECT_EQ(seen.back(), "11");
  EXPECT_TRUE(db_->Check().empty());
}

}  // namespace
}  // namespace db::testing
