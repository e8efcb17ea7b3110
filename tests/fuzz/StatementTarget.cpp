// Fuzz target: statements against a small database. The input is one statement per line; a
// SELECT is walked to its end with every field read, and two prefixes drive its cursor: a
// line "EDIT <select>" rewrites the first field of every row through Edit and Update, and
// "DROPROWS <select>" deletes every row through DeleteRecord. Other lines go to SQLExecute.
// A statement that fails must leave the tables as they were. Afterwards the structure must
// be sound, before and after the file is closed and opened again; anything else (and any
// crash or hang) is a finding. A SELECT over more than
// kMostTables tables is passed over: its rows, the product of theirs, are legitimately more
// than any time limit allows.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Exercise.h"
#include "SmallDatabase.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

constexpr const char* kPath = "/fuzz/small.rdb";
constexpr int kMostTables = 3;

bool startsWith(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(uint8_t(line[i])) != prefix[i]) return false;
  return true;
}

// How many tables the FROM list of a SELECT names, counted by its commas (a comma in a
// literal counts too, which only passes over a statement more).
int tablesJoined(std::string_view select) {
  size_t from = std::string_view::npos;
  for (size_t i = 0; i + 4 <= select.size() && from == std::string_view::npos; ++i)
    if (startsWith(select.substr(i), "FROM")) from = i + 4;
  if (from == std::string_view::npos) return 0;
  int tables = 1;
  for (size_t i = from; i < select.size(); ++i) {
    std::string_view rest = select.substr(i);
    if (startsWith(rest, "WHERE") || startsWith(rest, "ORDER") || startsWith(rest, "GROUP")) break;
    tables += select[i] == ',';
  }
  return tables;
}

void runLine(db::Database& database, std::string_view line) {
  size_t start = line.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return;
  line.remove_prefix(start);
  if (tablesJoined(line) > kMostTables) return;
  if (startsWith(line, "EDIT ")) {
    auto rows = database.SQLSelect(std::string(line.substr(5)));
    for (int i = 0; rows && !rows->eof(); ++i, rows->MoveNext()) {
      rows->Edit();
      if (auto field = rows->IdxField(1)) field->StringValue(std::to_string(i) + "x");
      rows->Update();
    }
  } else if (startsWith(line, "DROPROWS ")) {
    auto rows = database.SQLSelect(std::string(line.substr(9)));
    for (; rows && !rows->eof(); rows->MoveNext()) rows->DeleteRecord();
  } else if (startsWith(line, "SELECT")) {
    if (auto rows = database.SQLSelect(std::string(line))) fuzz::readRows(*rows);
  } else {
    const std::string statement(line);
    const std::string before = fuzz::contents(database);
    const unsigned long errors = database.errorCount();
    database.SQLExecute(statement);
    if (database.errorCount() != errors && database.Error()) fuzz::requireUnchanged(database, before, statement);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> base = fuzz::smallDatabaseBytes();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  testsupport::MemoryFileSystem files;
  testsupport::ScopedFileSystem installed(files);
  files.put(kPath, base);

  auto database = db::Database::Open(kPath);
  if (!database) std::abort();
  for (size_t at = 0; at <= input.size();) {
    size_t end = input.find('\n', at);
    if (end == std::string_view::npos) end = input.size();
    runLine(*database, input.substr(at, end - at));
    at = end + 1;
  }
  fuzz::requireSound(*database, "after the statements");
  database->Close();

  db::OpenError error;
  database = db::Database::Open(kPath, &error);
  if (!database) {
    std::fprintf(stderr, "The database does not open after the statements: %s\n", error.detail.c_str());
    std::abort();
  }
  fuzz::readEveryTable(*database);
  fuzz::requireSound(*database, "after reopening");
  database->Close();
  return 0;
}
