// Database files for the record tests: made with the engine, and read back row by row, so
// that a test checks what the file itself holds.
#pragma once

#include <QString>
#include <ostream>
#include <string>
#include <vector>

namespace db {
class Database;
}

struct FileRow {
  std::string id;
  std::string text;
  std::string keywords;
  std::string date;
  bool operator==(const FileRow&) const = default;
};
void PrintTo(const FileRow& row, std::ostream* out);

// Every row of allpagestore in the file, in the engine's order. Fails the test when the
// file cannot be opened or has no record table.
std::vector<FileRow> fileRows(const QString& path);
// The same, read through a database that is open already (one the program holds).
std::vector<FileRow> fileRows(db::Database& database);
// The ids of fileRows.
std::vector<std::string> fileIds(const QString& path);
// A database file with the record table and one row per id (text "page <id>").
void makeRecordDatabase(const QString& path, const std::vector<std::string>& ids);
