// Runs what the user gives the tool — a statement or a dot command — against one open
// database and writes the answer: a table (or with --json one line per input) on the
// output, errors on the error stream (with --json as an error line on the output).
//
// Dot commands: ".tables", ".schema TABLE", ".check", ".export FORMAT PATH", ".import PATH...",
// ".backups", ".backups keep N", ".help", ".quit" and ".exit". A text that is neither a dot
// command nor a statement of the dialect (see isStatement) is an error, not a statement the
// engine would pass over. Export and import go through the program's record model, as the
// record window's commands do.
//
// An answer is never shorter than the truth: a scan that meets an error (a page that cannot
// be read) writes the error, not the rows it read before, or, when it has written rows
// already (see ResultStream.h), ends with the error. A change the file did not take is
// not kept for later: after a failed COMMIT the transaction is rolled back and the tool says
// so, so that neither a later COMMIT nor the save at exit writes what was reported unsaved.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "db/Database.h"
#include "db/ErrorWatch.h"

namespace recordmodel {
struct RecordState;
}

namespace clipnest_db {

// The code of the tool's own errors (an unknown or incomplete dot command, a file it could not
// read or write), beside the engine's codes.
inline constexpr int kCommandError = 1;

class Shell {
 public:
  // `path` is the file the database was opened from (its backups lie beside it).
  Shell(db::Database& database, std::string path, bool json, std::ostream& out, std::ostream& err);
  ~Shell();
  // Whether .import writes a progress line on the error stream (the tool does on a terminal).
  void showProgress(bool show) { progress_ = show; }
  // Whether the statements come from standard input, which `.import -` then cannot read.
  void readStatementsFromInput(bool reads) { inputHoldsStatements_ = reads; }

  // Runs one statement or dot command (as StatementReader and statementsOf cut them).
  void run(const std::string& input);
  // Whether a statement or command failed, or .check found a problem, so far.
  bool failed() const { return failed_; }
  // Whether .quit or .exit asked to end the session.
  bool ended() const { return ended_; }

 private:
  void runStatement(const std::string& statement);
  void runCommand(const std::string& command);
  void runBackups(const std::string& arguments);
  void runExport(const std::string& arguments);
  void runImport(const std::string& arguments);
  // The record model's state over this database, made when first needed.
  recordmodel::RecordState& recordState();
  // Reads the cursor to its end, writing its fields and rows as they come.
  void writeCursor(db::DatabaseCursor& cursor);
  // Writes a result: an aligned table, or with --json one line of fields and rows.
  void writeResult(const std::vector<std::string>& fields, const std::vector<std::vector<std::string>>& rows);
  void writeOk();
  void writeError(int code, const std::string& message);
  // The error the last call set, when it set one (an older error still standing is not).
  bool reportNewError(const db::ErrorWatch& watch);
  // After a failed save: rolls the unsaved changes back and tells what became of them.
  void dropUnsavedChanges();

  db::Database& database_;
  std::string path_;
  bool json_;
  std::ostream& out_;
  std::ostream& err_;
  bool failed_ = false;
  bool ended_ = false;
  bool progress_ = false;
  bool inputHoldsStatements_ = false;
  bool fileClosed_ = false;  // a commit closed the file (it could not be put back)
  std::unique_ptr<recordmodel::RecordState> recordState_;
};

}  // namespace clipnest_db
