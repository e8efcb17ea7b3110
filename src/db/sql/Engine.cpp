// Statements, table operations and errors of one open database; see Engine.h.
#include "db/sql/Engine.h"

#include <variant>

#include "db/sql/ConditionPlan.h"
#include "db/sql/CursorState.h"
#include "db/sql/Errors.h"
#include "db/sql/Parser.h"
#include "db/sql/RowWriter.h"
#include "db/sql/SchemaSource.h"
#include "db/sql/SelectPlan.h"
#include "db/sql/TableScan.h"
#include "db/tree/Check.h"

namespace db::sql {

std::unique_ptr<Engine> Engine::create(const std::string& path, OpenError& error) {
  auto file = pagestore::DatabaseFile::create(path, error, pagestore::DatabaseFile::Placement::WhenPlaced);
  if (!file) return nullptr;
  // The catalog trees are made in the file's first transaction: committed at once, a
  // rollback cannot take them away again, and the new file opens even if nothing follows.
  Status committed = file->commit();
  if (!committed) {
    file->abandon();
    error = {db::code::kOpen, "Unable to create database", OpenFailure::IoError, committed.message()};
    return nullptr;
  }
  return std::unique_ptr<Engine>(new Engine(std::move(file)));
}

std::unique_ptr<Engine> Engine::open(const std::string& path, OpenError& error, Links links, Access access) {
  auto file = pagestore::DatabaseFile::open(path, error, links, access);
  if (!file) return nullptr;
  std::unique_ptr<Engine> engine(new Engine(std::move(file)));
  Status loaded = engine->catalog_.load(*engine->file_);
  if (!loaded) {
    engine->file_->abandon();  // nothing is written into a file whose catalog is broken
    error = {db::code::kOpen, "Unable to open database file", OpenFailure::Damaged, loaded.message()};
    return nullptr;
  }
  return engine;
}

Engine::~Engine() { close(); }

std::string Engine::errorMessage() const {
  // The statement error takes precedence, as in errorCode(), so code and message describe the same
  // error.
  if (statementError_.code() != 0) return statementError_.message();
  if (engineError_.code() != 0) return engineError_.message();
  return {};
}

void Engine::setStatementError(const Status& status) {
  statementError_ = status;
  // Clearing a slot does not lower this count, so comparing it before and after a call shows an
  // error even when the slot already held one.
  ++errorsRaised_;
}

void Engine::setEngineError(const Status& status) {
  engineError_ = status;
  ++errorsRaised_;
}

const TableInfo& Engine::currentTable(const TableInfo& table) const {
  auto now = catalog_.find(table.name);
  // The name alone is not enough: after a rollback another table may have been created under it,
  // and the id tells them apart. The reference returned owns nothing, so it should not be kept
  // across changes to the table list.
  return now && now->id == table.id ? *now : table;
}

void Engine::runTableOperation(const Status& status) {
  // Success leaves the slot alone, so of several operations run in a row an earlier failure is not
  // wiped out by a later success. Clearing the slot is the caller's task.
  if (!status) setEngineError(status);
}

Status Engine::allOrNothing(const std::function<Status()>& change) {
  file_->beginStatement();
  // The change reports failure only through its Status. That first error is kept across the
  // rollback and returned, so the caller sees why the statement failed.
  Status status = change();
  if (status) {
    file_->endStatement();
  } else {
    file_->rollBackStatement();
  }
  return status;
}

void Engine::execute(std::string_view text) {
  if (!isOpen()) return;
  statementError_ = Status();
  Statement statement;
  Status parsed = Parser(text).parseExecutable(statement);
  // A statement that does not parse returns before any branch, leaving the file and the engine
  // error untouched.
  if (!parsed) return setStatementError(parsed);
  if (std::holds_alternative<CommitStatement>(statement)) {
    commit();
  } else if (std::holds_alternative<RollbackStatement>(statement)) {
    rollback();
  } else if (auto* create = std::get_if<CreateTableStatement>(&statement)) {
    engineError_ = Status();
    runTableOperation(allOrNothing([&] { return catalog_.createTable(*file_, *create); }));
  } else if (auto* alter = std::get_if<AlterAddStatement>(&statement)) {
    engineError_ = Status();
    runTableOperation(allOrNothing([&] { return catalog_.addColumn(*file_, *alter); }));
  } else if (auto* insert = std::get_if<InsertStatement>(&statement)) {
    insertRecord(insert->table, insert->values);
  } else if (auto* update = std::get_if<UpdateStatement>(&statement)) {
    // Neither UPDATE nor DELETE clears the engine error, so one set by an earlier operation stays
    // visible after they succeed.
    runUpdate(*update);
  } else if (auto* remove = std::get_if<DeleteStatement>(&statement)) {
    runDelete(*remove);
  }
}

void Engine::insertRecord(const std::string& table, const std::vector<std::pair<std::string, std::string>>& pairs) {
  if (!isOpen()) return;
  engineError_ = Status();
  auto info = catalog_.find(table);
  if (!info) return setEngineError(Status::error(err::kTableOperation, "Unknown table " + table));
  const uint64_t before = file_->rowChangeCount();
  const Status inserted = allOrNothing([&] { return insertRow(*file_, *info, pairs); });
  if (inserted) remembered_.noteInsertion(before, file_->rowChangeCount());
  runTableOperation(inserted);
}

namespace {

// The scan of UPDATE and DELETE: the table's rows that satisfy the condition. Null when the
// table or a condition column does not exist, which changes nothing and reports nothing.
std::unique_ptr<TableScan> scanFor(pagestore::DatabaseFile& file, std::shared_ptr<const TableInfo> table,
                                   const std::optional<Condition>& where) {
  if (!table) return nullptr;
  ConditionPlan condition;
  if (where && !ConditionPlan::place(*where, {{table, ""}}, false, condition).isOk()) return nullptr;
  // The table is the only one placed in the condition, hence filter 0.
  return std::make_unique<TableScan>(file, std::move(table), condition.filterFor(0));
}

}  // namespace

void Engine::runUpdate(const UpdateStatement& update) {
  auto table = catalog_.find(update.table);
  if (!table) return;
  PendingValues values;
  for (const auto& [column, text] : update.assignments) {
    const ColumnInfo* info = table->find(column);
    if (!info) return setStatementError(Status::error(err::kMismatch, "Mismatched update fields"));
    values.emplace_back(info->id, text);
  }
  // The values are the same for every row: one outside its column's range is refused at once.
  Status checked = checkValues(*table, values);
  if (!checked) return setEngineError(checked);
  // The scan outlives the statement, so that a failure puts back the rows it holds back too.
  auto scan = scanFor(*file_, table, update.where);
  if (!scan) return;
  // A key changed onto one another row has is refused as INSERT refuses it.
  if (!table->key.empty()) scan->refuseEqualKeys();
  RowRewriter rewriter(*table, values);
  runTableOperation(allOrNothing([&]() -> Status {
    for (bool found = true;;) {
      DB_RETURN_IF_ERROR(scan->next(&found));
      if (!found) return Status::ok();
      DB_RETURN_IF_ERROR(rewriter.rewrite(*file_, scan->cursor()));
    }
  }));
}

void Engine::runDelete(const DeleteStatement& remove) {
  auto scan = scanFor(*file_, catalog_.find(remove.table), remove.where);
  if (!scan) return;
  runTableOperation(allOrNothing([&]() -> Status {
    for (bool found = true;;) {
      DB_RETURN_IF_ERROR(scan->next(&found));
      if (!found) return Status::ok();
      // The scan's cursor stands on the row just found, so the deletion must come before the next
      // call to next().
      DB_RETURN_IF_ERROR(scan->cursor().deleteCurrent());
    }
  }));
}

std::unique_ptr<CursorState> Engine::startCursor(std::unique_ptr<CursorState> cursor) {
  // A cursor that fails to start is destroyed on return, and the caller gets null with the reason
  // in the engine slot.
  Status started = cursor->start();
  if (!started) {
    setEngineError(started);
    return nullptr;
  }
  return cursor;
}

std::unique_ptr<CursorState> Engine::select(std::string_view text, std::shared_ptr<Database> owner) {
  if (!isOpen()) return nullptr;
  statementError_ = Status();
  // Both slots are cleared because either may be set below: parsing and planning report to the
  // statement slot, opening and starting to the engine slot.
  engineError_ = Status();
  SelectStatement select;
  Status parsed = Parser(text).parseSelect(select);
  if (!parsed) {
    setStatementError(parsed);
    return nullptr;
  }
  std::shared_ptr<const SelectPlan> plan;
  Status planned = SelectPlan::make(select, catalog_, plan);
  if (!planned) {
    setStatementError(planned);
    return nullptr;
  }
  std::unique_ptr<RowSource> source;
  // Stays null unless open() sets it; the cursor receives it alongside the row source.
  TableScan* editScan = nullptr;
  Status opened = plan->open(*file_, source, &editScan);
  if (!opened) {
    setEngineError(opened);
    return nullptr;
  }
  return startCursor(std::make_unique<CursorState>(*this, std::move(owner), plan->fieldNames(), std::move(source),
                                                   plan, editScan));
}

std::optional<bool> Engine::scanRows(std::string_view text, const NewPart& newPart, const TakePart& take) {
  if (!isOpen()) return std::nullopt;
  SelectStatement select;
  std::shared_ptr<const SelectPlan> plan;
  if (!Parser(text).parseSelect(select).isOk() || !SelectPlan::make(select, catalog_, plan).isOk()) return std::nullopt;
  const auto rows = plan->tableRows();
  if (!rows) return std::nullopt;
  statementError_ = Status();
  engineError_ = Status();
  const std::string statement(text);
  const uint64_t version = file_->rowChangeCount();
  if (remembered_.replay(statement, version, newPart, take)) {
    ++shortcuts_.keptRows;
    return true;
  }
  RememberedRows::Recording recording(statement, version, int(rows->fieldColumns.size()),
                                      {rows->table->key.empty(), file_->nextRowId()});
  const std::optional<uint32_t> from = remembered_.replayBefore(statement, version, newPart, take);
  if (from) ++shortcuts_.keptRowsReadOn;
  Status scanned = scanTable(
      *file_, *rows, [&] { return recording.wrap(newPart()); }, [&](ScanPart& part) { take(recording.unwrap(part)); },
      {}, from);
  if (!scanned) {
    setEngineError(scanned);
    return false;
  }
  if (file_->rowChangeCount() == version) from ? recording.finishAfter(remembered_) : recording.finish(remembered_);
  return true;
}

std::unique_ptr<CursorState> Engine::tableSchema(std::shared_ptr<Database> owner) {
  if (!isOpen()) return nullptr;
  engineError_ = Status();
  std::vector<Row> rows;
  // The names are copied out now, so tables created while the cursor is open do not appear in it.
  for (const auto& table : catalog_.tables()) rows.push_back({textValue(table->name)});
  return startCursor(std::make_unique<CursorState>(*this, std::move(owner), std::vector<std::string>{"TableName"},
                                                   std::make_unique<SchemaSource>(std::move(rows)), nullptr, nullptr));
}

std::unique_ptr<CursorState> Engine::fieldSchema(const std::string& tableName, std::shared_ptr<Database> owner) {
  if (!isOpen()) return nullptr;
  engineError_ = Status();
  auto table = catalog_.find(tableName);
  if (!table) return nullptr;
  // Columns are read into a copy, which leaves the catalog's shared entry unchanged even if the
  // read fails.
  TableInfo stored = *table;
  Status read = Catalog::readColumns(*file_, stored);
  if (!read) {
    setEngineError(read);
    return nullptr;
  }
  std::vector<Row> rows;
  for (const ColumnInfo& column : stored.columns) {
    // The values must follow the order of the names below. Key positions count from 1, so a column
    // second in the key has position 2 and counts as primary, while 0 means outside the key.
    rows.push_back({textValue(column.name), integerValue(column.type), booleanValue(column.keyPosition > 0),
                    booleanValue(!column.nullAllowed)});
  }
  std::vector<std::string> names = {"ColumnName", "FieldType", "IsPrimary", "NotNull"};
  return startCursor(std::make_unique<CursorState>(*this, std::move(owner), std::move(names),
                                                   std::make_unique<SchemaSource>(std::move(rows)), nullptr, nullptr));
}

void Engine::commit() {
  if (!isOpen()) return;
  engineError_ = Status();
  runTableOperation(file_->commit());
}

void Engine::rollback() {
  if (!isOpen()) return;
  engineError_ = Status();
  runTableOperation(file_->rollback());
  // Tables created or changed in the rolled-back transaction are gone from the catalog.
  runTableOperation(catalog_.load(*file_));
}

void Engine::close() {
  if (!isOpen()) return;
  // Walks a copy because detach() erases from cursors_, which would invalidate the iterator if a
  // cursor detached while ending.
  for (CursorState* cursor : std::vector<CursorState*>(cursors_.begin(), cursors_.end())) cursor->end();
  Status closed = file_->close();
  // From here isOpen() is false, so a second close, such as the destructor's, does nothing. The
  // error slots outlive the file, and a failed close can still be reported.
  file_.reset();
  if (!closed) setEngineError(closed);
}

std::vector<std::string> Engine::check() {
  // A closed database also gives an empty list, so an empty result means sound only while the file
  // is open.
  if (!isOpen()) return {};
  return tree::checkStructure(*file_);
}

}  // namespace db::sql
