// Database: the public face of one open database file, over the engine that runs its
// statements. Every operation of a closed Database does nothing and returns nil.
#include "db/Database.h"

#include "db/pagestore/DatabaseFile.h"
#include "db/pagestore/Format.h"
#include "db/sql/CursorState.h"
#include "db/sql/Engine.h"
#include "db/tree/Tree.h"

namespace db {

size_t varcharRowBytes(std::initializer_list<size_t> textBytes) { return tree::varcharRowImageSize(textBytes); }
size_t maxRowBytes() { return format::kPageCapacity; }

// Passes each operation on to the engine held here and wraps the cursors it returns for callers.
// start is the one place that fills the engine in, and it gives no Database without one, so the
// other methods use the pointer unchecked. Each cursor receives a share of the Database and so
// keeps it alive. ScanRows alone has logic of its own: it offers the work to the engine first and
// otherwise walks a cursor.
struct Database::State {
  std::unique_ptr<sql::Engine> engine;
};

Database::Database() : state_(std::make_unique<State>()) {}

Database::~Database() = default;  // the engine closes the file, which commits

std::shared_ptr<Database> Database::start(std::unique_ptr<sql::Engine> engine) {
  // No engine means that creating or opening failed; the caller gets null and finds the reason in
  // the OpenError.
  if (!engine) return nullptr;
  std::shared_ptr<Database> database(new Database());
  database->state_->engine = std::move(engine);
  return database;
}

std::shared_ptr<Database> Database::Create(const std::string& path, OpenError* error,
                                           const std::function<bool(Database&)>& fill) {
  OpenError failure;
  auto refuse = [&](OpenFailure reason, std::string detail) -> std::shared_ptr<Database> {
    failure = {code::kOpen, "Unable to create database", reason, std::move(detail)};
    if (error) *error = failure;
    return nullptr;
  };
  if (const FileOutcome target = checkFileTarget(path); !target)
    return refuse(target.refusal == FileRefusal::OpenDatabase ? OpenFailure::InUse : OpenFailure::CannotOpen,
                  target.message + ".");
  std::shared_ptr<Database> database = start(sql::Engine::create(path, failure));
  if (error) *error = failure;
  if (!database) return nullptr;
  pagestore::DatabaseFile& file = database->state_->engine->file();
  const bool filled = !fill || fill(*database);
  if (filled) database->Commit();
  if (!filled || database->Error()) {
    const std::string why = database->Error() ? database->ErrorMessage() : "The new database could not be filled.";
    file.abandon();
    return refuse(OpenFailure::IoError, why);
  }
  if (const Status placed = file.place(); !placed) {
    file.abandon();
    return refuse(OpenFailure::IoError, "The new database could not take its name: " + placed.message());
  }
  return database;
}

std::shared_ptr<Database> Database::Open(const std::string& path, OpenError* error, Links links, Access access) {
  OpenError failure;
  auto engine = sql::Engine::open(path, failure, links, access);
  if (error) *error = failure;
  return start(std::move(engine));
}

std::shared_ptr<DatabaseCursor> Database::wrap(std::unique_ptr<sql::CursorState> cursor) {
  // A missing engine cursor becomes a null result, so a DatabaseCursor made here has a state
  // behind it.
  if (!cursor) return nullptr;
  std::shared_ptr<DatabaseCursor> result(new DatabaseCursor());
  result->state_ = std::move(cursor);
  return result;
}

void Database::SQLExecute(const std::string& statement) { state_->engine->execute(statement); }

std::shared_ptr<DatabaseCursor> Database::SQLSelect(const std::string& statement) {
  return wrap(state_->engine->select(statement, shared_from_this()));
}

namespace {

// The fields of a cursor's current row, as ScanRows hands them over.
class CursorRow final : public ScannedRow {
 public:
  // Holds a reference to the cursor and no row data, so one object serves the whole walk and shows
  // whichever row the cursor is on.
  explicit CursorRow(DatabaseCursor& cursor) : cursor_(cursor) {}
  std::string_view Field(int index) const override {
    const auto field = cursor_.IdxField(index);
    return field ? field->StringView() : std::string_view();
  }

 private:
  DatabaseCursor& cursor_;
};

}  // namespace

bool Database::ScanRows(const std::string& statement, const std::function<std::unique_ptr<ScanPart>()>& newPart,
                        const std::function<void(ScanPart&)>& take) {
  // An empty optional means that the engine did not take on the statement. A value is final, even
  // false, and is not followed by a second try with a cursor.
  if (const auto scanned = state_->engine->scanRows(statement, newPart, take)) return *scanned;
  // Any other result is walked by a cursor on this thread, in parts of as many rows.
  constexpr int kRowsPerPart = 256;
  const auto cursor = SQLSelect(statement);
  if (!cursor) return false;
  // Read after the select, so the result reflects only errors raised during the walk and the
  // close.
  const unsigned long errorsBefore = errorCount();
  const CursorRow row(*cursor);
  std::unique_ptr<ScanPart> part = newPart();
  for (int inPart = 0; !cursor->eof(); cursor->MoveNext()) {
    part->Add(row);
    // A full part is handed over at once and a new one begun: 600 rows arrive as 256, 256 and 88.
    if (++inPart == kRowsPerPart) {
      take(*part);
      part = newPart();
      inPart = 0;
    }
  }
  // Runs even when the last part is empty, so a result without rows yields one empty part, and 512
  // rows yield two full parts and an empty one.
  take(*part);
  // Closed before the count is compared, so that an error in closing also makes the answer false.
  cursor->Close();
  return errorCount() == errorsBefore;
}

void Database::InsertRecord(const std::string& table, const DatabaseRecord& record) {
  state_->engine->insertRecord(table, record.pairs());
}

std::shared_ptr<DatabaseCursor> Database::TableSchema() { return wrap(state_->engine->tableSchema(shared_from_this())); }

std::shared_ptr<DatabaseCursor> Database::FieldSchema(const std::string& table) {
  return wrap(state_->engine->fieldSchema(table, shared_from_this()));
}

void Database::Commit() { state_->engine->commit(); }
void Database::Rollback() { state_->engine->rollback(); }
// The engine object remains after closing, so later calls still reach it and isOpen can answer.
void Database::Close() { state_->engine->close(); }
bool Database::isOpen() const { return state_->engine->isOpen(); }
// The file is asked only while the database is open; afterwards the length reads as 0.
uint64_t Database::SavedLength() const { return isOpen() ? state_->engine->file().savedLength() : 0; }

bool Database::Error() const { return state_->engine->error(); }
int Database::ErrorCode() const { return state_->engine->errorCode(); }
std::string Database::ErrorMessage() const { return state_->engine->errorMessage(); }
unsigned long Database::errorCount() const { return state_->engine->errorsRaised(); }
Database::Shortcuts Database::shortcutsTaken() const { return state_->engine->shortcuts(); }
std::vector<std::string> Database::Check() { return state_->engine->check(); }

}  // namespace db
