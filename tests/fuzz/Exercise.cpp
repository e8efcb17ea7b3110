// Reading whole databases and insisting on sound structure (see Exercise.h).
#include "Exercise.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

std::vector<std::string> tableNames(db::Database& database) {
  std::vector<std::string> names;
  auto tables = database.TableSchema();
  for (; tables && !tables->eof(); tables->MoveNext()) names.push_back(tables->IdxField(1)->StringValue());
  return names;
}

void readRows(db::DatabaseCursor& cursor) {
  for (; !cursor.eof(); cursor.MoveNext()) {
    for (int i = 1; i <= cursor.FieldCount(); ++i) {
      auto field = cursor.IdxField(i);
      if (!field) continue;
      field->Name();
      field->StringValue();
      field->IntegerValue();
      field->DoubleValue();
    }
  }
}

void readEveryTable(db::Database& database) {
  for (const std::string& name : tableNames(database)) {
    if (auto columns = database.FieldSchema(name)) readRows(*columns);
    if (auto rows = database.SQLSelect("SELECT * FROM [" + name + "]")) readRows(*rows);
  }
}

void requireSound(db::Database& database, const char* when) {
  std::vector<std::string> problems = database.Check();
  if (problems.empty()) return;
  std::fprintf(stderr, "The structure broke %s:\n", when);
  for (const std::string& problem : problems) std::fprintf(stderr, "  %s\n", problem.c_str());
  std::abort();
}

}  // namespace fuzz
