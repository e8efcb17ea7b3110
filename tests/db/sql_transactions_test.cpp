// Commit, rollback and close through the Database: a statement that fails part-way, the
// table list after a rollback, the lifetime of a Database held by its cursors, closing while
// cursors are open, and the failures of creating and opening files.
#include <gtest/gtest.h>

#include <fstream>

#include "db/pagestore/Status.h"
#include "support/DatabaseHelpers.h"

namespace db::testing {
namespace {

class Transactions : public DatabaseTest {};

TEST_F(Transactions, RollbackUndoesCreateTableInTheTableList) {
  execute(*db_, {"CREATE TABLE kept (a INTEGER)", "COMMIT", "CREATE TABLE gone (a INTEGER)",
                 "INSERT INTO gone (a) VALUES (1)"});
  db_->Rollback();
  EXPECT_FALSE(db_->Error());
  auto tables = db_->TableSchema();
  EXPECT_EQ(readAll(*tables).rows, (Rows{{"kept"}}));
  EXPECT_FALSE(db_->SQLSelect("SELECT a FROM gone"));
  EXPECT_EQ(db_->ErrorCode(), 202);
  db_->SQLExecute("INSERT INTO gone (a) VALUES (1)");
  EXPECT_EQ(db_->ErrorMessage(), "Unknown table gone");
  // The name is free again and the new table works.
  execute(*db_, {"CREATE TABLE gone (b VARCHAR)", "INSERT INTO gone (b) VALUES ('x')", "COMMIT"});
  reopen();
  EXPECT_EQ(selectAll(*db_, "SELECT * FROM gone").rows, (Rows{{"x"}}));
}

TEST_F(Transactions, ANewFileIsCommittedAtOnce) {
  EXPECT_EQ(dbtest::readFile(path()).size(), 32832u);
  execute(*db_, {"CREATE TABLE t (a INTEGER)", "ROLLBACK"});
  // The rollback takes the table, not the catalog of the new file.
  execute(*db_, {"CREATE TABLE t (a INTEGER)", "INSERT INTO t (a) VALUES (1)"});
  reopen();
  EXPECT_EQ(selectAll(*db_, "SELECT a FROM t").rows, (Rows{{"1"}}));
  EXPECT_TRUE(db_->Check().empty());
}

TEST_F(Transactions, RollbackUndoesAddedColumns) {
  execute(*db_, {"CREATE TABLE t (a INTEGER)", "INSERT INTO t (a) VALUES (1)", "COMMIT",
                 "ALTER TABLE t ADD b VARCHAR NOT NULL"});
  EXPECT_EQ(selectAll(*db_, "SELECT * FROM t").fields, (std::vector<std::string>{"a", "b"}));
  execute(*db_, {"ROLLBACK"});
  EXPECT_EQ(selectAll(*db_, "SELECT * FROM t").rows, (Rows{{"1"}}));
  execute(*db_, {"INSERT INTO t (a) VALUES (2)"});  // b's NOT NULL is gone with it
  execute(*db_, {"ALTER TABLE t ADD c SMALLINT", "INSERT INTO t (a, c) VALUES (3, 4)"});
  EXPECT_EQ(selectAll(*db_, "SELECT * FROM t").rows, (Rows{{"1", ""}, {"2", ""}, {"3", "4"}}));
}

TEST_F(Transactions, RollingBackASplitByAnUpdateKeepsTheTreeSound) {
  execute(*db_, {"CREATE TABLE t (a INTEGER, b VARCHAR, PRIMARY KEY (a))"});
  for (int a = 10; a <= 360; a += 10) {
    execute(*db_, {"INSERT INTO t (a, b) VALUES (" + std::to_string(a) + ", '" + std::string(200, 'p') + "')"});
  }
  db_->Commit();
  // The longer row no longer fits: the full leaf splits where the replaced row stands.
  execute(*db_, {"UPDATE t SET b = '" + std::string(300, 'c') + "' WHERE a = 200", "ROLLBACK"});
  EXPECT_TRUE(db_->Check().empty());
  db_->SQLExecute("INSERT INTO t (a, b) VALUES (200, 'again')");
  EXPECT_EQ(db_->ErrorMessage(), "Insert failed: primary key violation");
  EXPECT_EQ(selectAll(*db_, "SELECT a FROM t WHERE a >= 190 AND a <= 210").rows, (Rows{{"190"}, {"200"}, {"210"}}));
}

// An UPDATE that meets a row it cannot store after it changed others changes none of them;
// the statement before it in the transaction stays.
TEST_F(Transactions, AnUpdateStoppedByAnOversizedRowChangesNothing) {
  for (const char* key : {"", ", PRIMARY KEY (a)"}) {
    SCOPED_TRACE(*key ? "keyed" : "plain");
    execute(*db_, {std::string("CREATE TABLE t (a INTEGER, b VARCHAR, c VARCHAR") + key + ")"});
    for (int a = 1; a <= 6; ++a) {
      const std::string c = a == 5 ? std::string(6000, 'c') : "small";  // row 5 has no room for a long b
      execute(*db_, {"INSERT INTO t (a, b, c) VALUES (" + std::to_string(a) + ", 'old', '" + c + "')"});
    }
    execute(*db_, {"COMMIT", "INSERT INTO t (a, b, c) VALUES (7, 'earlier', 'x')"});
    const Rows before = selectAll(*db_, "SELECT a, b FROM t").rows;
    db_->SQLExecute("UPDATE t SET b = '" + std::string(3000, 'n') + "'");
    EXPECT_EQ(db_->ErrorCode(), code::kRowTooLarge);
    EXPECT_EQ(selectAll(*db_, "SELECT a, b FROM t").rows, before);
    execute(*db_, {"COMMIT"});
    reopen();
    EXPECT_EQ(selectAll(*db_, "SELECT a, b FROM t").rows, before);
    EXPECT_EQ(db_->Check(), std::vector<std::string>());
    db_->Close();
    db_ = Database::Create(path());
  }
}

TEST_F(Transactions, CursorsKeepTheDatabaseOpen) {
  makeRecordTable(*db_, {"1", "2"});
  db_->InsertRecord("allpagestore", [] {
    DatabaseRecord record;
    record.Column("id", "3");
    return record;
  }());
  auto cursor = db_->SQLSelect("Select id from allpagestore where id >0");
  ASSERT_TRUE(cursor);
  std::weak_ptr<Database> watched = db_;
  db_.reset();
  EXPECT_FALSE(watched.expired());
  EXPECT_EQ(readAll(*cursor).rows, (Rows{{"1"}, {"2"}, {"3"}}));
  cursor.reset();  // the last reference: the database closes and commits
  EXPECT_TRUE(watched.expired());
  db_ = Database::Open(path());
  ASSERT_TRUE(db_);
  EXPECT_EQ(selectAll(*db_, "Select id from allpagestore").rows.size(), 3u);
}

TEST_F(Transactions, ClosingEndsOpenCursors) {
  makeRecordTable(*db_, {"1", "2"});
  auto cursor = db_->SQLSelect("Select * from allpagestore where id =1");
  ASSERT_TRUE(cursor);
  cursor->Edit();
  cursor->Field("TEXT")->StringValue("new");
  cursor->Update();  // deferred until the scan ends: closing writes it
  db_->Close();
  EXPECT_FALSE(db_->isOpen());
  EXPECT_TRUE(cursor->eof());
  EXPECT_EQ(cursor->Field("id")->StringValue(), "");
  cursor->MoveNext();
  EXPECT_TRUE(cursor->eof());
  EXPECT_FALSE(db_->SQLSelect("Select id from allpagestore"));
  db_->SQLExecute("DELETE FROM allpagestore");
  cursor.reset();
  reopen();
  EXPECT_EQ(selectAll(*db_, "Select id, TEXT from allpagestore").rows, (Rows{{"2", "text 2"}, {"1", "new"}}));
}

TEST_F(Transactions, CreateAndOpenFailures) {
  OpenError error;
  EXPECT_FALSE(Database::Create(folder_.file("no folder/x.rdb"), &error));
  EXPECT_EQ(error.code, 100);
  EXPECT_EQ(error.message, "Unable to create database");

  EXPECT_FALSE(Database::Open(folder_.file("missing.rdb"), &error));
  EXPECT_EQ(error.code, 100);
  EXPECT_EQ(error.message, "Unable to open database file");
  EXPECT_NE(error.reason, OpenFailure::None);

  std::ofstream(folder_.file("text.rdb")) << std::string(40000, 'x');
  EXPECT_FALSE(Database::Open(folder_.file("text.rdb"), &error));
  EXPECT_EQ(error.code, 100);
  EXPECT_EQ(error.message, "Unable to open database file");

  db_->Close();
  EXPECT_TRUE(Database::Open(path(), &error));
  EXPECT_EQ(error.code, 0);
}

}  // namespace
}  // namespace db::testing
