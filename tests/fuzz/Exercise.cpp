// Reading whole databases and insisting on sound structure (see Exercise.h).
#include "Exercise.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Field numbers start at 1, and field 1 of a schema row is the table's name. The names are
// gathered before anything else is done with them, so a caller can read or change tables without
// walking the schema cursor at the same time. With no schema cursor the list is empty.
std::vector<std::string> tableNames(db::Database& database) {
  std::vector<std::string> names;
  auto tables = database.TableSchema();
  for (; tables && !tables->eof(); tables->MoveNext()) names.push_back(tables->IdxField(1)->StringValue());
  return names;
}

void readRows(db::DatabaseCursor& cursor) {
  // The cursor is used up: it stands at its end afterwards.
  for (; !cursor.eof(); cursor.MoveNext()) {
    for (int i = 1; i <= cursor.FieldCount(); ++i) {
      auto field = cursor.IdxField(i);
      if (!field) continue;
      // The results are dropped on purpose; each value is still asked for as text, integer and
      // double, whatever its column's type.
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
  // Ends the process instead of returning, after the problems are on stderr.
  std::abort();
}

namespace {

void appendCursor(std::string& out, db::DatabaseCursor* cursor) {
  // "(none)" sets a missing cursor apart from one without rows, which adds nothing. The comma with
  // void() lets a void function append and return in one statement.
  if (!cursor) return out.append("(none)\n"), void();
  for (; !cursor->eof(); cursor->MoveNext()) {
    for (int i = 1; i <= cursor->FieldCount(); ++i) {
      const std::string text = cursor->IdxField(i)->StringValue();
      // The length in front keeps different rows from giving the same text: the one value "a b"
      // becomes "3:a b ", the two values "a" and "b" become "1:a 1:b ".
      out += std::to_string(text.size()) + ":" + text + " ";
    }
    out += "\n";
  }
}

}  // namespace

std::string contents(db::Database& database) {
  std::string out;
  for (const std::string& name : tableNames(database)) {
    out += "table " + name + "\n";
    appendCursor(out, database.FieldSchema(name).get());
    appendCursor(out, database.SQLSelect("SELECT * FROM [" + name + "]").get());
  }
  return out;
}

void requireUnchanged(db::Database& database, const std::string& before, const std::string& statement) {
  // Compares whole texts, so the order of tables and rows counts as well as their values.
  const std::string after = contents(database);
  if (after == before) return;
  std::fprintf(stderr, "The failed statement changed the tables: %s\nBefore:\n%s\nAfter:\n%s\n", statement.c_str(),
               before.c_str(), after.c_str());
  std::abort();
}

}  // namespace fuzz
