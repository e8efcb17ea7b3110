// The engine behind one Database: its open file, its table list, its two error slots and
// the statements and table operations that set them. The statement error belongs to
// SQLExecute and SQLSelect, which clear it first; the engine error to the table operations
// (create table, add column, insert, select, schema cursors, commit, rollback), which clear
// it when they begin, and to page-store failures met on the way.
//
// Every statement that changes the file, and every change through a cursor, is all or
// nothing (allOrNothing): one that fails puts back what it changed, and the transaction keeps
// its earlier statements as they were.
//
// Invariant: while the file is open, the table list matches the catalog rows in it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/pagestore/OpenError.h"
#include "db/pagestore/Status.h"
#include "db/pagestore/DatabaseFile.h"
#include "db/sql/Catalog.h"
#include "db/sql/ParallelScan.h"
#include "db/sql/RememberedRows.h"
#include "db/sql/Statement.h"

namespace db {
class Database;
}

namespace db::sql {

class CursorState;

class Engine {
 public:
  static std::unique_ptr<Engine> create(const std::string& path, OpenError& error);
  static std::unique_ptr<Engine> open(const std::string& path, OpenError& error,
                                      Links links = Links::Follow, Access access = Access::ReadWrite);
  ~Engine();

  bool isOpen() const { return file_ != nullptr; }
  pagestore::DatabaseFile& file() { return *file_; }

  void execute(std::string_view statement);
  // The cursor of a SELECT, on its first row; null when an error was set.
  std::unique_ptr<CursorState> select(std::string_view statement, std::shared_ptr<Database> owner);
  // The rows of a SELECT that reads one table without ORDER BY, GROUP BY or an aggregate, by
  // the parallel scan (see Database::ScanRows): true when they were all handed over, false
  // when an error was set; none, with nothing set, for any other statement.
  std::optional<bool> scanRows(std::string_view statement, const NewPart& newPart, const TakePart& take);
  void insertRecord(const std::string& table, const std::vector<std::pair<std::string, std::string>>& pairs);
  std::unique_ptr<CursorState> tableSchema(std::shared_ptr<Database> owner);
  std::unique_ptr<CursorState> fieldSchema(const std::string& table, std::shared_ptr<Database> owner);
  void commit();
  void rollback();
  void close();  // ends every cursor's row source, then closes the file with commit
  std::vector<std::string> check();  // the structural problems of the file; empty when sound

  bool error() const { return statementError_.code() != 0 || engineError_.code() != 0; }
  int errorCode() const { return statementError_.code() != 0 ? statementError_.code() : engineError_.code(); }
  std::string errorMessage() const;
  uint64_t errorsRaised() const { return errorsRaised_; }
  Database::Shortcuts& shortcuts() { return shortcuts_; }
  void setEngineError(const Status& status);
  // Runs `change` as one statement: when it fails, everything it changed is put back and its
  // error is returned.
  Status allOrNothing(const std::function<Status()>& change);
  // The table list's entry for `table` as it stands now (columns added since included);
  // `table` itself when the list no longer has it.
  const TableInfo& currentTable(const TableInfo& table) const;

  // Cursors announce themselves so that closing the file can end their row sources first.
  void attach(CursorState* cursor) { cursors_.insert(cursor); }
  void detach(CursorState* cursor) { cursors_.erase(cursor); }

 private:
  explicit Engine(std::unique_ptr<pagestore::DatabaseFile> file) : file_(std::move(file)) {}
  void setStatementError(const Status& status);
  void runTableOperation(const Status& status);
  void runUpdate(const UpdateStatement& update);
  void runDelete(const DeleteStatement& remove);
  std::unique_ptr<CursorState> startCursor(std::unique_ptr<CursorState> cursor);

  std::unique_ptr<pagestore::DatabaseFile> file_;
  Catalog catalog_;
  Status statementError_;
  Status engineError_;
  uint64_t errorsRaised_ = 0;
  std::set<CursorState*> cursors_;
  RememberedRows remembered_;  // the rows of the last small plain scan
  Database::Shortcuts shortcuts_;
};

}  // namespace db::sql
