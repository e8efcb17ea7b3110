// The tool's statement and command runner; see Shell.h.
#include "Shell.h"

#include <sstream>

#include "Interrupt.h"
#include "JsonText.h"
#include "Options.h"
#include "ResultStream.h"
#include "Statements.h"
#include "recordmodel/RecordState.h"

namespace clipnest_db {

namespace {

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

Shell::Shell(db::Database& database, std::string path, bool json, std::ostream& out, std::ostream& err)
    : database_(database), path_(std::move(path)), json_(json), out_(out), err_(err) {}

Shell::~Shell() = default;

recordmodel::RecordState& Shell::recordState() {
  if (!recordState_) {
    recordState_ = std::make_unique<recordmodel::RecordState>();
    recordState_->currentDatabase = database_.shared_from_this();
  }
  return *recordState_;
}

void Shell::run(const std::string& input) {
  std::string text = trimmed(input);
  if (text.empty()) return;
  if (text[0] == '.') return runCommand(text);
  if (!isStatement(text))
    return writeError(kCommandError, "Not a statement: " + text +
                                         " (a statement starts with SELECT, INSERT, UPDATE, DELETE, CREATE TABLE, "
                                         "ALTER TABLE, COMMIT or ROLLBACK; a command with a dot)");
  runStatement(text);
}

bool Shell::reportNewError(const db::ErrorWatch& watch) {
  if (!watch.errorAdded() || !database_.Error()) return false;
  const int code = database_.ErrorCode();
  writeError(code, database_.ErrorMessage());
  // Once the file is closed, every later statement is refused with code 102 too, but there is
  // nothing left to roll back.
  if (code == db::code::kWrite && !fileClosed_) dropUnsavedChanges();
  // The file could not be put back and was closed: its next opening decides (the message says
  // how), and nothing more reaches it from this run.
  if (code == db::code::kWriteClosed || code == db::code::kWriteUncertain) {
    fileClosed_ = true;
    err_ << "clipnest-db: the database was closed; nothing more is written to it\n";
  }
  return true;
}

// Only a commit writes the file (a rollback commits the undone state), so a failed commit
// leaves the changes of the transaction out of the file, pending: they are dropped here.
void Shell::dropUnsavedChanges() {
  const db::ErrorWatch watch(database_);
  database_.Rollback();
  if (!watch.errorAdded()) {
    err_ << "clipnest-db: the changes that could not be saved were rolled back\n";
  } else {
    err_ << "clipnest-db: the changes that could not be saved could not be rolled back either ("
         << database_.ErrorMessage() << "); they are not written to the file\n";
  }
}

void Shell::runStatement(const std::string& statement) {
  const db::ErrorWatch watch(database_);
  if (firstWord(statement) != "SELECT") {
    database_.SQLExecute(statement);
    if (!reportNewError(watch)) writeOk();
    return;
  }
  auto cursor = database_.SQLSelect(statement);
  if (!cursor) {
    if (!reportNewError(watch)) writeError(kCommandError, "The statement gave no result");
    return;
  }
  writeCursor(*cursor);
}

void Shell::runCommand(const std::string& command) {
  std::istringstream words(command);
  std::string name, table;
  words >> name;
  std::getline(words >> std::ws, table);
  if (name == ".tables" && table.empty()) {
    auto cursor = database_.TableSchema();
    if (cursor) writeCursor(*cursor);
  } else if (name == ".schema" && !table.empty()) {
    auto cursor = database_.FieldSchema(table);
    if (!cursor) return writeError(2003, "Unknown table " + table);
    writeCursor(*cursor);
  } else if (name == ".check" && table.empty()) {
    std::vector<std::string> problems = database_.Check();
    if (!problems.empty()) failed_ = true;
    if (problems.empty()) {
      out_ << (json_ ? "{\"ok\":true}" : "ok") << '\n';
    } else if (json_) {
      out_ << "{\"problems\":" << jsonArray(problems) << "}\n";
    } else {
      for (const std::string& problem : problems) out_ << problem << '\n';
    }
  } else if (name == ".backups") {
    runBackups(table);
  } else if (name == ".export") {
    runExport(table);
  } else if (name == ".import") {
    runImport(table);
  } else if (name == ".help" && table.empty()) {
    out_ << dotCommandsText();
  } else if ((name == ".quit" || name == ".exit") && table.empty()) {
    ended_ = true;
  } else {
    writeError(kCommandError, "Unknown command " + command +
                                  " (use .tables, .schema TABLE, .check, .export FORMAT PATH, .import PATH..., .backups, "
                                  ".help or .quit)");
  }
}

void Shell::writeCursor(db::DatabaseCursor& cursor) {
  std::vector<std::string> fields;
  for (int i = 1; i <= cursor.FieldCount(); ++i) fields.push_back(cursor.IdxField(i)->Name());
  ResultStream result(json_, out_, std::move(fields));
  while (!cursor.eof() && !interrupted()) {
    std::vector<std::string> row;
    for (int i = 1; i <= cursor.FieldCount(); ++i) row.push_back(cursor.IdxField(i)->StringValue());
    result.add(std::move(row));
    cursor.MoveNext();
  }
  const bool stopped = !cursor.eof();
  cursor.Close();
  if (!cursor.Error() && !stopped) return result.finish();
  // A walk stopped by an error (or Ctrl-C) has not read every row: the error is the answer,
  // or, once rows are written, its end.
  const int code = cursor.Error() ? cursor.ErrorCode() : kCommandError;
  const std::string message = cursor.Error() ? cursor.ErrorMessage() : "Interrupted";
  if (json_ && result.writing()) {
    failed_ = true;
    return result.endWithError(code, message);
  }
  writeError(code, message);
}

void Shell::writeResult(const std::vector<std::string>& fields, const std::vector<std::vector<std::string>>& rows) {
  ResultStream result(json_, out_, fields);
  for (const auto& row : rows) result.add(row);
  result.finish();
}

void Shell::writeOk() {
  if (json_) out_ << "{\"ok\":true}\n";
}

void Shell::writeError(int code, const std::string& message) {
  failed_ = true;
  if (json_) {
    out_ << "{\"error\":{\"code\":" << code << ",\"message\":" << jsonString(message) << "}}\n";
  } else {
    err_ << "Error " << code << ": " << message << '\n';
  }
}

}  // namespace clipnest_db
