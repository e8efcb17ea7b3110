// Helpers for engine tests; see DatabaseHelpers.h.
#include "support/DatabaseHelpers.h"

namespace db::testing {

// Turns cursors and statements into plain values that a test can compare, and records a test
// failure when a statement goes wrong. Reading uses up the cursor, because it is moved on until
// EOF.
Result readAll(DatabaseCursor& cursor) {
  Result result;
  // Fields are numbered from 1, so the loop includes FieldCount().
  for (int i = 1; i <= cursor.FieldCount(); ++i) result.fields.push_back(cursor.IdxField(i)->Name());
  while (!cursor.eof()) {
    std::vector<std::string> row;
    for (int i = 1; i <= cursor.FieldCount(); ++i) row.push_back(cursor.IdxField(i)->StringValue());
    result.rows.push_back(std::move(row));
    cursor.MoveNext();
  }
  return result;
}

Result selectAll(Database& database, const std::string& statement) {
  auto cursor = database.SQLSelect(statement);
  if (!cursor) {
    ADD_FAILURE() << statement << ": " << database.ErrorCode() << " " << database.ErrorMessage();
    return {};
  }
  return readAll(*cursor);
}

void execute(Database& database, const std::vector<std::string>& statements) {
  for (const std::string& statement : statements) {
    database.SQLExecute(statement);
    EXPECT_FALSE(database.Error()) << statement << ": " << database.ErrorCode() << " " << database.ErrorMessage();
  }
}

// folder_ is declared before db_, so path() already works here, and the database is released
// before its folder is removed.
DatabaseTest::DatabaseTest() : db_(Database::Create(path())) {}

void DatabaseTest::reopen() {
  // Closes explicitly, since a cursor still held by the test would keep the old Database alive
  // after db_ is replaced.
  db_->Close();
  OpenError error;
  db_ = Database::Open(path(), &error);
  ASSERT_TRUE(db_) << error.message << ": " << error.detail;
}

void makeRecordTable(Database& database, const std::vector<std::string>& ids) {
  execute(database, {"create table allpagestore(id  varchar,TEXT varchar, URL varchar,DATE varchar)"});
  for (const std::string& id : ids) {
    DatabaseRecord record;
    record.Column("id", id);
    record.Column("TEXT", "text " + id);
    record.Column("URL", "url " + id);
    record.Column("DATE", "date " + id);
    database.InsertRecord("allpagestore", record);
    EXPECT_FALSE(database.Error()) << database.ErrorMessage();
  }
  // Committed, so a later rollback in the test leaves these rows in place.
  database.Commit();
}

}  // namespace db::testing
