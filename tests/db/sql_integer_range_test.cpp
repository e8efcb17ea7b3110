// Integers beyond their column's range: refused with an error before anything is written,
// by INSERT, UPDATE and a cursor's Update; and compared by value in conditions, so that a
// literal beyond the range is larger or smaller than every stored value.
#include <gtest/gtest.h>

#include "support/DatabaseHelpers.h"

namespace db::testing {
namespace {

// Sends values beyond the INTEGER and SMALLINT bounds through statements, a cursor and conditions.
// SetUp stores 5 and both bounds of each type, so the widest legal values lie next to the refused
// ones. After each refused write the table is read again and must equal the stored rows.
class IntegerRange : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    execute(*db_, {"CREATE TABLE n (i INTEGER, s SMALLINT, t LONG VARCHAR)",
                   "INSERT INTO n (i, s) VALUES (5, 5)", "INSERT INTO n (i, s) VALUES (-2147483648, -32768)",
                   "INSERT INTO n (i, s) VALUES (2147483647, 32767)", "COMMIT"});
  }
  Rows rows() { return selectAll(*db_, "SELECT i, s FROM n").rows; }
  // The order is that of the INSERT statements, since rows() has no ORDER BY; a change to SetUp
  // needs the same change here.
  const Rows stored_ = {{"5", "5"}, {"-2147483648", "-32768"}, {"2147483647", "32767"}};
};

TEST_F(IntegerRange, ValuesBeyondTheRangeAreRefusedAndNothingIsWritten) {
  // The second member is only a part of the message. 4294967301 is 2^32 + 5, so cutting it to 32
  // bits would quietly store 5. In the sixth case two valid assignments precede the bad one, and
  // neither may reach the row.
  const std::pair<std::string, std::string> refused[] = {
      {"INSERT INTO n (i) VALUES ('4294967301')", "Value '4294967301' is out of range for column i"},
      {"INSERT INTO n (i) VALUES ('99999999999999999999999999999')", "column i (an integer holds"},
      {"INSERT INTO n (i) VALUES (-2147483649)", "out of range for column i"},
      {"INSERT INTO n (s, t) VALUES (32768, 'a long value')", "column s (a smallint holds"},
      {"UPDATE n SET i = 2147483648", "out of range for column i"},
      {"UPDATE n SET s = 1, i = 2, s = -70000 WHERE i = 5", "out of range for column s"},
      {"UPDATE n SET i = 2147483648 WHERE i = 12345", "out of range for column i"},  // no row matches
  };
  for (const auto& [statement, message] : refused) {
    db_->SQLExecute(statement);
    EXPECT_EQ(db_->ErrorCode(), 2004) << statement;
    EXPECT_NE(db_->ErrorMessage().find(message), std::string::npos) << statement << ": " << db_->ErrorMessage();
    EXPECT_EQ(rows(), stored_) << statement;
  }

  auto cursor = db_->SQLSelect("SELECT i FROM n WHERE i = 5");
  ASSERT_TRUE(cursor);
  cursor->Edit();
  cursor->Field("i")->StringValue("4294967301");
  cursor->Update();
  // The cursor and the database both report the refused Update.
  EXPECT_EQ(cursor->ErrorCode(), 2004);
  EXPECT_EQ(db_->ErrorCode(), 2004);
  cursor->Close();
  EXPECT_EQ(rows(), stored_);
}

TEST_F(IntegerRange, LiteralsBeyondTheRangeCompareByValue) {
  // Thirty-six nines do not fit in 64 bits either, so the comparison cannot rest on a wider
  // integer of that size.
  const std::string huge = std::string(36, '9');
  // The number is how many of the three rows match. Cut to 32 bits, 4294967301 would be 5: the
  // less-than case would then find one row instead of three, and the equality one instead of none.
  const std::pair<std::string, size_t> conditions[] = {
      {"i > " + huge, 0},  {"i < " + huge, 3},  {"i = " + huge, 0},     {"i <> " + huge, 3},
      {"i >= -" + huge, 3}, {"i <= -" + huge, 0}, {"i < 4294967301", 3}, {"i = 4294967301", 0},
      {"s < 70000", 3},     {"s > -70000", 3},    {"s = 70000", 0},      {"i = -2147483648", 1},
  };
  for (const auto& [condition, matches] : conditions)
    EXPECT_EQ(selectAll(*db_, "SELECT i FROM n WHERE " + condition).rows.size(), matches) << condition;
}

}  // namespace
}  // namespace db::testing
