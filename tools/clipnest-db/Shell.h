// Runs what the user gives the tool — a statement or a dot command — against one open
// database and writes the answer: a table (or with --json one line per input) on the
// output, errors on the error stream (with --json as an error line on the output).
//
// Dot commands: ".tables", ".schema TABLE", ".check".
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "db/sql/Database.h"
#include "db/sql/ErrorWatch.h"

namespace clipnest_db {

class Shell {
 public:
  Shell(db::Database& database, bool json, std::ostream& out, std::ostream& err)
      : database_(database), json_(json), out_(out), err_(err) {}

  void run(const std::string& input);

 private:
  void runStatement(const std::string& statement);
  void runCommand(const std::string& command);
  // Reads the cursor to its end and writes its fields and rows.
  void writeCursor(db::DatabaseCursor& cursor);
  void writeOk();
  void writeError(int code, const std::string& message);
  // The error the last call set, when it set one (an older error still standing is not).
  bool reportNewError(const db::ErrorWatch& watch);

  db::Database& database_;
  bool json_;
  std::ostream& out_;
  std::ostream& err_;
};

// Whether a statement is a SELECT: its first word, ignoring case.
bool isSelect(const std::string& statement);

}  // namespace clipnest_db
