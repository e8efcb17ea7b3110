// SELECT COUNT(*) of a whole table, counted from the leaves' entries: the number of rows a
// walk of the table reads, in every state a table's leaves can be in (saved, changed in the
// open transaction, set aside past the transaction's budget, deleted rows not yet purged,
// rolled back), and no row for an empty table, as the grouped result gives; a damaged leaf
// gives the error a walk meets there.
#include <gtest/gtest.h>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/Format.h"
#include "support/DatabaseHelpers.h"
#include "support/TemporaryFiles.h"

namespace db::testing {
namespace {

class Count : public DatabaseTest {
 protected:
  // COUNT(*) of each table against the rows a walk reads.
  void expectCountsAsRead(const std::string& state) {
    SCOPED_TRACE(state);
    for (const std::string table : {"t", "k"}) {
      const size_t read = selectAll(*db_, "SELECT n FROM " + table).rows.size();
      const Rows expected = read == 0 ? Rows{} : Rows{{std::to_string(read), std::to_string(read)}};
      EXPECT_EQ(selectAll(*db_, "SELECT COUNT(*), COUNT(*) FROM " + table).rows, expected) << table;
    }
  }
  void insert(int first, int last) {
    for (int n = first; n <= last; ++n) {
      const std::string row = std::to_string(n) + ", '" + std::string(200, char('a' + n % 26)) + "')";
      execute(*db_, {"INSERT INTO t (n, pad) VALUES (" + row, "INSERT INTO k (n, pad) VALUES (" + row});
    }
  }
};

TEST_F(Count, CountsTheRowsAWalkReads) {
  execute(*db_, {"CREATE TABLE t (n INTEGER, pad VARCHAR)", "CREATE TABLE k (n INTEGER, pad VARCHAR, PRIMARY KEY (n))",
                 "COMMIT"});
  expectCountsAsRead("empty");
  insert(1, 400);
  expectCountsAsRead("inserted, not saved");
  execute(*db_, {"COMMIT", "DELETE FROM t WHERE n < 100", "DELETE FROM k WHERE n > 300"});
  expectCountsAsRead("deleted, not saved");
  execute(*db_, {"COMMIT"});
  reopen();
  expectCountsAsRead("deleted rows purged at the first read");
  {
    dbtest::ScopedLimits limits(Limits{.changedPageBytes = 2 * 8192});
    insert(401, 900);
    execute(*db_, {"DELETE FROM t WHERE n > 850"});
    expectCountsAsRead("changed pages set aside");
    execute(*db_, {"ROLLBACK"});
  }
  expectCountsAsRead("rolled back");
  execute(*db_, {"DELETE FROM t", "DELETE FROM k"});
  expectCountsAsRead("every row deleted");
}

// What a statement read through to its end ends with: its rows, or the error met.
std::string readThrough(Database& database, const std::string& statement) {
  auto cursor = database.SQLSelect(statement);
  if (cursor) readAll(*cursor);
  return database.Error() ? std::to_string(database.ErrorCode()) + " " + database.ErrorMessage() : "no error";
}

TEST_F(Count, ADamagedLeafGivesTheErrorAWalkMeets) {
  execute(*db_, {"CREATE TABLE t (n INTEGER, pad VARCHAR)", "CREATE TABLE k (n INTEGER, pad VARCHAR, PRIMARY KEY (n))"});
  insert(1, 400);
  execute(*db_, {"COMMIT"});
  db_->Close();
  // The file's last table leaf (of t or k) claims more used bytes than a page holds.
  std::string bytes = dbtest::readFile(path());
  uint64_t last = 0;
  for (uint64_t at = format::kHeaderSize; at + format::kPageSize <= bytes.size(); at += format::kPageSize)
    if (bytes::get32(reinterpret_cast<const uint8_t*>(bytes.data()) + at + format::kPageKind) == format::kTableLeaf) last = at;
  ASSERT_NE(last, 0u);
  bytes::put16(reinterpret_cast<uint8_t*>(bytes.data()) + last + format::kPageUsed, format::kPageCapacity + 1);
  dbtest::writeFile(path(), bytes);
  reopen();
  int damaged = 0;
  for (const std::string table : {"t", "k"}) {
    const std::string walked = readThrough(*db_, "SELECT n FROM " + table);
    damaged += walked != "no error";
    EXPECT_EQ(readThrough(*db_, "SELECT COUNT(*) FROM " + table), walked) << table;
  }
  EXPECT_EQ(damaged, 1);
}

}  // namespace
}  // namespace db::testing
