// Database files made and read with the engine.
#include "support/Records.h"

#include <QFile>
#include <gtest/gtest.h>

#include "db/Database.h"
#include "recordmodel/RecordTable.h"

namespace {

// A column the result lacks reads as an empty string, just like an empty value, so it shows up as
// a difference between rows.
std::string field(db::DatabaseCursor& cursor, const char* name) {
  const auto found = cursor.Field(name);
  return found ? found->StringValue() : std::string();
}

}  // namespace

// Only the first 60 bytes of the text are printed, to keep failure messages short. Comparison
// still uses the whole text, so two rows that print alike can differ further on.
void PrintTo(const FileRow& row, std::ostream* out) {
  *out << "{" << row.id << ", \"" << row.text.substr(0, 60) << "\", \"" << row.keywords
       << "\", " << row.date << "}";
}

// Opens the file by itself, apart from any database the program holds, and then reads it as the
// overload below does. A file that does not open fails the test and gives no rows.
std::vector<FileRow> fileRows(const QString& path) {
  db::OpenError error;
  const auto database = db::Database::Open(QFile::encodeName(path).toStdString(), &error);
  EXPECT_TRUE(database) << path.toStdString() << ": " << error.detail;
  if (!database) return {};
  return fileRows(*database);
}

std::vector<FileRow> fileRows(db::Database& database) {
  std::vector<FileRow> rows;
  const auto cursor = database.SQLSelect("select * from allpagestore");
  EXPECT_TRUE(cursor) << database.ErrorMessage();
  if (!cursor) return rows;
  // The keywords of a FileRow come from the column URL. The select has no "order by", so rows
  // arrive as the engine gives them.
  for (; !cursor->eof(); cursor->MoveNext())
    rows.push_back({field(*cursor, "id"), field(*cursor, "TEXT"), field(*cursor, "URL"),
                    field(*cursor, "DATE")});
  cursor->Close();
  // Each read also runs the database's own check, after the cursor is closed, and expects an empty
  // result.
  EXPECT_EQ(database.Check(), std::vector<std::string>());
  return rows;
}

std::vector<std::string> fileIds(const QString& path) {
  std::vector<std::string> ids;
  for (const FileRow& row : fileRows(path)) ids.push_back(row.id);
  return ids;
}

void makeRecordDatabase(const QString& path, const std::vector<std::string>& ids) {
  const auto database = db::Database::Create(QFile::encodeName(path).toStdString());
  ASSERT_TRUE(database);
  database->SQLExecute(recordmodel::createTableStatement);
  for (const std::string& id : ids) {
    db::DatabaseRecord record;
    record.Column("id", id);
    record.Column("TEXT", "page " + id);
    record.Column("URL", "");
    record.Column("DATE", "1.1.99 1:00:00");
    database->InsertRecord(recordmodel::tableName, record);
  }
  database->Commit();
  ASSERT_FALSE(database->Error()) << database->ErrorMessage();
}
