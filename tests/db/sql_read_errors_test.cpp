// Read errors met part-way through a statement or a walk of a cursor, for every read they can
// hit: a walk that ends early says so on its cursor, and keeps saying so after a Commit; a
// statement or a cursor's change that fails part-way leaves nothing of itself, while the
// transaction's earlier statements stay; rows a cursor held back that cannot be written make
// the transaction unsavable until it is rolled back.
#include <gtest/gtest.h>

#include "db/pagestore/Status.h"
#include "support/DatabaseHelpers.h"
#include "tests/support/FaultInjection.h"

namespace db::testing {
namespace {

using testsupport::FaultyFileSystem;

constexpr int kRows = 60;  // rows of some 1 KB: several leaves under an interior root

class ReadErrors : public DatabaseTest {
 protected:
  void TearDown() override { db_.reset(); }  // its files belong to faulty_

  // The table `table` made by `create`, with rows (id, body) 1..kRows of 1000 bytes, committed;
  // the file as it is then is kept for restore().
  void fill(const std::string& table, const std::string& create) {
    execute(*db_, {create});
    for (int id = 1; id <= kRows; ++id)
      execute(*db_, {"INSERT INTO " + table + " (id, body) VALUES (" + std::to_string(id) + ", '" +
                     std::string(1000, char('a' + id % 26)) + "')"});
    db_->Commit();
    ASSERT_FALSE(db_->Error()) << db_->ErrorMessage();
    db_->Close();
    kept_ = dbtest::readFile(path());
    reopen();
  }
  // Closes the database, puts the kept file back and opens it again.
  void restore() {
    db_->Close();
    dbtest::writeFile(path(), kept_);
    reopen();
  }
  // Opens the file anew on the failing file system, so that every page is read again.
  void reopen() {
    if (db_) db_->Close();
    faulty_.reset();
    db_ = Database::Open(path());
    ASSERT_TRUE(db_);
  }
  void failAtRead(uint64_t k, bool sticky = false) { faulty_.failAt(FaultyFileSystem::kRead, k, sticky); }
  // The rows of `table` in scan order, each as "id body-length×first-letter" (bodies are runs
  // of one letter), so that a difference reads short.
  std::vector<std::string> contents(const std::string& table) {
    std::vector<std::string> rows;
    for (const auto& row : selectAll(*db_, "SELECT id, body FROM " + table).rows)
      rows.push_back(row[0] + " " + std::to_string(row[1].size()) + "x" + row[1].substr(0, 1));
    return rows;
  }

  FaultyFileSystem faulty_;
  testsupport::ScopedFileSystem installed_{faulty_};
  std::string kept_;
};

TEST_F(ReadErrors, AWalkCutShortByAReadErrorSaysSoUntilItsCursorGoes) {
  fill("t", "CREATE TABLE t (id INTEGER, body VARCHAR)");
  uint64_t k = 1;
  for (;; ++k) {
    reopen();
    failAtRead(k);
    auto cursor = db_->SQLSelect("SELECT id, body FROM t WHERE id > 0");
    if (!cursor) {  // the first row could not be read
      EXPECT_EQ(db_->ErrorCode(), code::kRead) << k;
      continue;
    }
    const size_t rows = readAll(*cursor).rows.size();
    cursor->Close();
    db_->Commit();  // clears the Database's error, never the cursor's
    EXPECT_FALSE(db_->Error());
    if (!faulty_.hasFailed()) {
      EXPECT_EQ(rows, size_t(kRows));
      EXPECT_FALSE(cursor->Error());
      break;
    }
    EXPECT_TRUE(cursor->eof());
    EXPECT_TRUE(cursor->Error()) << "read " << k << " failed, the walk gave " << rows << " rows";
    EXPECT_EQ(cursor->ErrorCode(), code::kRead) << k;
    EXPECT_NE(cursor->ErrorMessage().find("injected"), std::string::npos) << cursor->ErrorMessage();
    cursor->MoveNext();  // a cursor an error ended stays at its end
    EXPECT_TRUE(cursor->eof());
  }
  EXPECT_GT(k, 3u);  // the walk reads the root and several leaves
}

// Without a primary key every changed row is held back and written when the scan ends; with
// one it goes in beside the old row, splitting full leaves.
TEST_F(ReadErrors, AnUpdateCutShortLeavesNothingOfItselfAndKeepsTheEarlierStatements) {
  const std::pair<const char*, const char*> tables[] = {
      {"plain", "CREATE TABLE plain (id INTEGER, body VARCHAR)"},
      {"keyed", "CREATE TABLE keyed (id INTEGER, body VARCHAR, PRIMARY KEY (id))"},
  };
  for (const auto& [table, create] : tables) {
    SCOPED_TRACE(table);
    db_->Close();
    db_ = Database::Create(path());
    fill(table, create);
    const std::string name = table;
    const std::string earlier = "INSERT INTO " + name + " (id, body) VALUES (1000, 'earlier')";
    execute(*db_, {earlier});
    const std::vector<std::string> before = contents(name);  // read here: the runs below read afresh
    uint64_t failures = 0;
    for (uint64_t k = 1;; ++k) {
      restore();
      execute(*db_, {earlier});
      failAtRead(k);
      db_->SQLExecute("UPDATE " + name + " SET body = '" + std::string(1200, 'u') + "' WHERE id > 10");
      if (!faulty_.hasFailed()) {
        EXPECT_FALSE(db_->Error()) << db_->ErrorMessage();
        break;
      }
      ++failures;
      faulty_.reset();
      EXPECT_EQ(db_->ErrorCode(), code::kRead) << k;
      EXPECT_EQ(contents(name), before) << "read " << k;
      db_->SQLExecute("COMMIT");
      EXPECT_FALSE(db_->Error()) << db_->ErrorMessage();
      reopen();
      EXPECT_EQ(contents(name), before) << "read " << k;
      EXPECT_EQ(db_->Check(), std::vector<std::string>()) << "read " << k;
    }
    EXPECT_GT(failures, 3u);
  }
}

// A change through a cursor that fails after it stored the new long value and replaced the
// row (reading the old value to delete it) puts all of it back; the cursor's earlier change
// stays and is written when the cursor closes.
TEST_F(ReadErrors, ACursorUpdateCutShortPutsBackItsRow) {
  execute(*db_, {"CREATE TABLE docs (id INTEGER, body LONG VARCHAR)"});
  for (int id = 1; id <= 4; ++id)  // each body in ten chunks over some five pages of sys$blob
    execute(*db_, {"INSERT INTO docs (id, body) VALUES (" + std::to_string(id) + ", '" +
                   std::string(40000, char('a' + id)) + "')"});
  db_->Commit();
  db_->Close();
  kept_ = dbtest::readFile(path());
  const std::string first(9000, '1'), second(9000, '2');
  uint64_t failures = 0;
  for (uint64_t k = 1;; ++k) {
    restore();
    auto cursor = db_->SQLSelect("SELECT id, body FROM docs WHERE id <= 2");
    ASSERT_TRUE(cursor);
    cursor->Edit();
    cursor->Field("body")->StringValue(first);
    cursor->Update();
    cursor->MoveNext();
    ASSERT_FALSE(cursor->Error()) << cursor->ErrorMessage();
    cursor->Edit();
    cursor->Field("body")->StringValue(second);
    failAtRead(k);
    cursor->Update();
    const bool failed = faulty_.hasFailed();
    faulty_.reset();
    EXPECT_EQ(cursor->Error(), failed) << k;
    cursor->Close();
    db_->Commit();
    EXPECT_FALSE(db_->Error()) << db_->ErrorMessage();
    reopen();
    // A changed row comes last (no primary key); a row whose change was put back keeps its place.
    const std::vector<std::string> expected =
        failed ? std::vector<std::string>{"2 40000xc", "3 40000xd", "4 40000xe", "1 9000x1"}
               : std::vector<std::string>{"3 40000xd", "4 40000xe", "1 9000x1", "2 9000x2"};
    EXPECT_EQ(contents("docs"), expected) << "read " << k;
    EXPECT_EQ(db_->Check(), std::vector<std::string>()) << "read " << k;
    if (!failed) break;
    ++failures;
  }
  EXPECT_GT(failures, 2u);
}

// A walk reads a leaf through its summary, made from the mapped file; the change needs the
// whole row, and its page cannot be read: the change fails, and the row keeps every column.
TEST_F(ReadErrors, ARowWhosePageCannotBeReadIsNotChanged) {
  execute(*db_, {"CREATE TABLE t (id INTEGER, note VARCHAR, body VARCHAR)"});
  for (int id = 1; id <= 3; ++id)  // the long body is left out of the leaf's summary
    execute(*db_, {"INSERT INTO t (id, note, body) VALUES (" + std::to_string(id) + ", 'n', '" + std::string(2000, 'b') + "')"});
  db_->Commit();
  faulty_.allowMappings(true);
  reopen();
  auto cursor = db_->SQLSelect("SELECT note FROM t WHERE id = 2");
  ASSERT_TRUE(cursor);
  cursor->Edit();
  cursor->Field("note")->StringValue("changed");
  failAtRead(1);
  cursor->Update();
  EXPECT_TRUE(faulty_.hasFailed());
  EXPECT_EQ(cursor->ErrorCode(), code::kRead);
  faulty_.reset();
  cursor->Close();
  db_->Commit();
  reopen();
  const Rows expected = {{"1", "n", "2000"}, {"2", "n", "2000"}, {"3", "n", "2000"}};
  Rows rows = selectAll(*db_, "SELECT id, note, body FROM t").rows;
  for (auto& row : rows) row[2] = std::to_string(row[2].size());
  EXPECT_EQ(rows, expected);
}

TEST_F(ReadErrors, RowsHeldBackThatCannotBeWrittenRefuseTheCommitUntilARollback) {
  fill("t", "CREATE TABLE t (id INTEGER, body VARCHAR)");
  const std::vector<std::string> original = contents("t");
  for (bool rollBack : {false, true}) {
    SCOPED_TRACE(rollBack ? "rolled back" : "closed");
    restore();
    auto cursor = db_->SQLSelect("SELECT id, body FROM t WHERE id = 1");
    ASSERT_TRUE(cursor);
    cursor->Edit();
    cursor->Field("body")->StringValue("changed");
    cursor->Update();  // the old row is deleted; the new one waits for the walk's end
    failAtRead(1, /*sticky=*/true);  // the last leaf, where the new row goes, cannot be read
    cursor->Close();
    EXPECT_TRUE(cursor->Error());
    faulty_.reset();
    db_->Commit();
    EXPECT_EQ(db_->ErrorCode(), code::kMustRollBack);
    db_->SQLExecute("INSERT INTO t (id, body) VALUES (2000, 'x')");  // the transaction goes on, unsavable
    db_->Commit();
    EXPECT_EQ(db_->ErrorCode(), code::kMustRollBack);
    if (rollBack) {
      db_->Rollback();
      EXPECT_FALSE(db_->Error()) << db_->ErrorMessage();
      execute(*db_, {"INSERT INTO t (id, body) VALUES (3000, 'after')", "COMMIT"});
    } else {
      db_->Close();  // saves nothing
      EXPECT_EQ(db_->ErrorCode(), code::kMustRollBack);
    }
    reopen();
    std::vector<std::string> expected = original;
    if (rollBack) expected.push_back("3000 5xa");
    EXPECT_EQ(contents("t"), expected);
    EXPECT_EQ(db_->Check(), std::vector<std::string>());
  }
}

}  // namespace
}  // namespace db::testing
