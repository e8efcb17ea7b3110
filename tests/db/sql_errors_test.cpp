// Statement and engine errors through the Database: exact codes and messages, which slot
// they use, and how long they stay visible.
#include <gtest/gtest.h>

#include "db/pagestore/Status.h"
#include "support/DatabaseHelpers.h"

namespace db::testing {
namespace {

// Runs refused statements against a small database and compares their codes and messages with
// literal expectations. SetUp makes people with one row, and cities, which shares the column names
// id and name, so an unqualified name over both tables is ambiguous. Errors sit in two slots: a
// statement error lasts until the next statement, while an engine error lasts until a commit or a
// select clears it. The tests therefore depend on the order of their calls, and they read the
// tables back to show that a refused change left no trace.
class Errors : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    execute(*db_, {
        "CREATE TABLE people (id INTEGER NOT NULL, name VARCHAR, born DATE, wake TIME, PRIMARY KEY (id))",
        "INSERT INTO people (id, name) VALUES (1, 'Ann')",
        "CREATE TABLE cities (name VARCHAR, id INTEGER)",
    });
  }
};

TEST_F(Errors, CodesAndMessages) {
  struct Case {
    std::string statement;
    int code;
    std::string message;
  };
  // In the third case people.name is qualified and passes, so the ambiguity comes from the bare id
  // in the condition. ORDER BY 2 fails because only one column is selected.
  const Case cases[] = {
      {"SELECT * FROM nothing", 202, "Invalid table nothing"},
      {"SELECT name FROM people, cities", 205, "Ambiguous column reference: name"},
      {"SELECT people.name FROM people, cities WHERE id = 1", 205, "Ambiguous column reference: id"},
      {"SELECT name FROM people WHERE nothing = 1", 206, "Unknown column: nothing"},
      {"SELECT name FROM people WHERE x.name = 1", 206, "Unknown column: x.name"},
      {"SELECT nothing FROM people", 206, "Unknown column: nothing"},
      {"SELECT x.* FROM people", 202, "Invalid table x"},
      {"SELECT name FROM people ORDER BY 2", 201, "Invalid column index"},
      {"SELECT name FROM people ORDER BY nothing", 206, "Unknown column: nothing"},
      {"SELECT name FROM people GROUP BY nothing", 206, "Unknown column: nothing"},
      {"SELECT name people", 200, "Expecting ','"},
      {"DELETE people", 200, "Expecting 'FROM'"},
      {"UPDATE people SET nothing = 1", 208, "Mismatched update fields"},
      {"INSERT INTO people (id, name) VALUES (2)", 208, "Mismatched INSERT columns"},
      {"CREATE TABLE t (PRIMARY KEY (a))", 206, "CREATE TABLE requires at least one column defined"},
      {"CREATE TABLE PEOPLE (a INTEGER)", 2000, "Unable to create PEOPLE because it already exists"},
      {"CREATE TABLE t (a INTEGER, b TIMESTAMP)", 2002, "Unable to create t because an unsupported column type was used"},
      {"CREATE TABLE t (a INTEGER, a VARCHAR)", 2003, "Insert failed: primary key violation"},
      {"ALTER TABLE nothing ADD a INTEGER", 2003, "Unable to add column a because table 'nothing' doesn't exist"},
      {"ALTER TABLE people ADD stamp TIMESTAMP", 2002, "Unable to add stamp because an unsupported  type was used"},
      {"ALTER TABLE people ADD name VARCHAR", 2003, "Insert failed: primary key violation"},
      {"INSERT INTO nothing (a) VALUES (1)", 2003, "Unknown table nothing"},
      {"INSERT INTO people (name) VALUES ('x')", 2003, "NotNull column violation"},
      {"INSERT INTO people (id, nothing) VALUES (2, 1)", 2003, "Unknown column"},
      {"INSERT INTO people (id, born) VALUES (2, '2000')", 2004, "Invalid date format"},
      {"INSERT INTO people (id, wake) VALUES (2, 'noon')", 2004, "Invalid time format"},
      {"INSERT INTO people (id, name) VALUES (1, 'again')", 2003, "Insert failed: primary key violation"},
  };
  for (const Case& c : cases) {
    // A search that may match only at position 0 is a prefix test. It is case-sensitive, so a
    // query in the table above must begin with upper-case SELECT.
    bool isSelect = c.statement.rfind("SELECT", 0) == 0;
    if (isSelect) {
      EXPECT_FALSE(db_->SQLSelect(c.statement)) << c.statement;
    } else {
      db_->SQLExecute(c.statement);
    }
    EXPECT_TRUE(db_->Error()) << c.statement;
    EXPECT_EQ(db_->ErrorCode(), c.code) << c.statement;
    EXPECT_EQ(db_->ErrorMessage(), c.message) << c.statement;
    // Without this an engine error left by one case could satisfy Error() for the next. It would
    // also make permanent anything a refused statement had written, which the reads after the loop
    // would then show.
    db_->Commit();  // clears the engine error; the next statement clears the statement error
  }
  // Nothing of the refused statements reached the tables.
  EXPECT_EQ(selectAll(*db_, "SELECT id, name FROM people").rows, (Rows{{"1", "Ann"}}));
  // Neither t nor PEOPLE may be listed, not even after the CREATE TABLE that fails on its second
  // column a.
  auto tables = db_->TableSchema();
  EXPECT_EQ(readAll(*tables).rows, (Rows{{"people"}, {"cities"}}));
}

TEST_F(Errors, OversizedRowsAreRefused) {
  DatabaseRecord record;
  record.Column("id", "5");
  // 9000 characters are more than a page of 8192 bytes, so no page can take the row.
  record.Column("name", std::string(9000, 'x'));
  db_->InsertRecord("people", record);
  EXPECT_EQ(db_->ErrorCode(), db::code::kRowTooLarge);
  EXPECT_FALSE(db_->ErrorMessage().empty());

  // The same through a cursor: the row stays as it was.
  auto cursor = db_->SQLSelect("SELECT name FROM people");
  ASSERT_TRUE(cursor);
  cursor->Edit();
  // Fields count from 1, so this is name, the only selected column. The new value is refused at
  // Update, not here.
  cursor->IdxField(1)->StringValue(std::string(9000, 'y'));
  cursor->Update();
  EXPECT_EQ(db_->ErrorCode(), db::code::kRowTooLarge);
  cursor->Close();
  EXPECT_EQ(selectAll(*db_, "SELECT id, name FROM people").rows, (Rows{{"1", "Ann"}}));

  // NULL key columns lengthen the key but not the row: a key too long to be a separator.
  std::string columns, key;
  for (int i = 0; i < 250; ++i) {
    columns += "c" + std::to_string(i) + " VARCHAR, ";
    // The comma goes before each name but the first, giving c0, c1 and so on to c249, while the
    // column list ends in a comma because PRIMARY KEY follows it.
    key += (i ? ", c" : "c") + std::to_string(i);
  }
  execute(*db_, {"CREATE TABLE wide (" + columns + "PRIMARY KEY (" + key + "))"});
  // The value leaves 92 of a page's 8192 bytes, fewer than the 249 NULL key columns would need at
  // even one byte each.
  db_->SQLExecute("INSERT INTO wide (c0) VALUES ('" + std::string(8100, 'k') + "')");
  EXPECT_EQ(db_->ErrorCode(), db::code::kRowTooLarge);
  // A short key in the same table is accepted, so the refusal depended on the length and not on
  // the number of key columns.
  execute(*db_, {"INSERT INTO wide (c0) VALUES ('short')"});
  EXPECT_EQ(selectAll(*db_, "SELECT c0 FROM wide").rows, (Rows{{"short"}}));
  EXPECT_TRUE(db_->Check().empty());
}

// What a caller that cuts its texts to fit a row is told is what the engine stores: a row of
// varchars exactly as large as maxRowBytes() is taken, one byte more is refused.
TEST_F(Errors, AVarcharRowFitsUpToTheSizeTheEngineTells) {
  execute(*db_, {"CREATE TABLE notes (id VARCHAR, text VARCHAR, url VARCHAR, date VARCHAR)"});
  const size_t fits = db::maxRowBytes() - db::varcharRowBytes({2, 0, 3, 10});
  for (const size_t textBytes : {fits, fits + 1}) {
    DatabaseRecord record;
    record.Column("id", "12");
    record.Column("text", std::string(textBytes, 't'));
    record.Column("url", "a b");
    record.Column("date", "2027-01-05");
    ASSERT_EQ(db::varcharRowBytes({2, textBytes, 3, 10}), db::maxRowBytes() + (textBytes - fits));
    db_->InsertRecord("notes", record);
    EXPECT_EQ(db_->ErrorCode(), textBytes == fits ? 0 : db::code::kRowTooLarge) << textBytes;
  }
  EXPECT_EQ(selectAll(*db_, "SELECT id FROM notes").rows, (Rows{{"12"}}));
}

TEST_F(Errors, EachSlotIsClearedByItsOwnOperations) {
  DatabaseRecord record;
  record.Column("nothing", "1");
  record.Column("id", "3");
  db_->InsertRecord("people", record);
  EXPECT_EQ(db_->ErrorCode(), 2003);
  EXPECT_EQ(db_->ErrorMessage(), "Unknown column");

  // A statement error shows in front of the engine error and goes with the next statement.
  db_->SQLExecute("UPDATE people SET nothing = 1");
  EXPECT_EQ(db_->ErrorCode(), 208);
  db_->SQLExecute("DROP TABLE people");  // not run; clears only the statement error
  EXPECT_EQ(db_->ErrorCode(), 2003);
  EXPECT_EQ(db_->ErrorMessage(), "Unknown column");
  // No row has id 3, because the unknown column refused the whole record, including its valid id.
  EXPECT_EQ(selectAll(*db_, "SELECT id FROM people WHERE id = 3").rows, Rows{});  // select clears both
  EXPECT_FALSE(db_->Error());
  EXPECT_EQ(db_->ErrorMessage(), "");

  // The count follows engine errors only: a DELETE that matches nothing and a statement error
  // leave it alone, and the repeated key 1 raises it by one.
  unsigned long before = db_->errorCount();
  db_->SQLExecute("DELETE FROM people WHERE id = 99");
  EXPECT_EQ(db_->errorCount(), before);
  db_->SQLExecute("SELECT nonsense");
  EXPECT_EQ(db_->errorCount(), before);
  db_->SQLExecute("INSERT INTO people (id) VALUES (1)");
  EXPECT_EQ(db_->errorCount(), before + 1);
}

}  // namespace
}  // namespace db::testing
