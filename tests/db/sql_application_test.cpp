// The application's own statements and cursor habits on its record table.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/DatabaseHelpers.h"

namespace db::testing {
namespace {

class RecordTable : public DatabaseTest {};

std::vector<std::string> column(const Result& result, size_t index) {
  std::vector<std::string> values;
  for (const auto& row : result.rows) values.push_back(row[index]);
  return values;
}

TEST_F(RecordTable, StoredColumnOrderIsCollationOrder) {
  makeRecordTable(*db_, {});
  auto schema = db_->FieldSchema("ALLPAGESTORE");
  ASSERT_TRUE(schema);
  Result fields = readAll(*schema);
  EXPECT_EQ(fields.fields, (std::vector<std::string>{"ColumnName", "FieldType", "IsPrimary", "NotNull"}));
  EXPECT_EQ(fields.rows, (Rows{{"DATE", "5", "false", "false"},
                               {"id", "5", "false", "false"},
                               {"TEXT", "5", "false", "false"},
                               {"URL", "5", "false", "false"}}));
  EXPECT_EQ(selectAll(*db_, "Select * from allpagestore").fields,
            (std::vector<std::string>{"DATE", "id", "TEXT", "URL"}));
  auto tables = db_->TableSchema();
  EXPECT_EQ(readAll(*tables).rows, (Rows{{"allpagestore"}}));
  EXPECT_FALSE(db_->FieldSchema("nothing"));
}

TEST_F(RecordTable, RecordNumbersComeInWritingOrderByTextComparison) {
  makeRecordTable(*db_, {"1", "0", "10", "", "2", "-3", "9", " 5", "A"});
  Result ids = selectAll(*db_, "Select id from allpagestore where id >0");
  EXPECT_EQ(ids.fields, std::vector<std::string>{"id"});
  EXPECT_EQ(column(ids, 0), (std::vector<std::string>{"1", "10", "2", "9", "A"}));

  // A row deleted and inserted again comes back last.
  db_->SQLExecute("DELETE FROM allpagestore WHERE id = 10");
  DatabaseRecord record;
  record.Column("id", "10");
  db_->InsertRecord("allpagestore", record);
  EXPECT_EQ(column(selectAll(*db_, "Select id from allpagestore where id >0"), 0),
            (std::vector<std::string>{"1", "2", "9", "A", "10"}));
}

TEST_F(RecordTable, OneRecordByNumber) {
  makeRecordTable(*db_, {"12", "012", "12 ", "3"});
  Result twelve = selectAll(*db_, "Select * from allpagestore where id =12");
  EXPECT_EQ(twelve.fields, (std::vector<std::string>{"DATE", "id", "TEXT", "URL"}));
  EXPECT_EQ(twelve.rows, (Rows{{"date 12", "12", "text 12", "url 12"}}));
  // A word after "=" names a column without qualifier: the predicate counts as true.
  EXPECT_EQ(selectAll(*db_, "Select * from allpagestore where id =abc").rows.size(), 4u);
}

TEST_F(RecordTable, CursorStartsAgainAfterEof) {
  makeRecordTable(*db_, {"1", "2", "3"});
  auto cursor = db_->SQLSelect("Select * from allpagestore where id =2");
  ASSERT_TRUE(cursor);
  EXPECT_FALSE(cursor->eof());
  EXPECT_FALSE(cursor->bof());
  auto id = cursor->Field("ID");  // names ignore case
  ASSERT_TRUE(id);
  EXPECT_EQ(id->Name(), "id");
  for (int round = 0; round < 3; ++round) {
    cursor->MoveNext();
    EXPECT_TRUE(cursor->eof());
    EXPECT_EQ(id->StringValue(), "");
    cursor->MoveNext();  // the scan starts again and lands on the same row
    EXPECT_FALSE(cursor->eof());
    EXPECT_EQ(id->StringValue(), "2");
    EXPECT_EQ(cursor->Field("TEXT")->StringValue(), "text 2");
  }
  // The new scan sees the rows as they are now.
  cursor->MoveNext();
  db_->SQLExecute("DELETE FROM allpagestore WHERE id = 2");
  cursor->MoveNext();
  EXPECT_TRUE(cursor->eof());

  auto sorted = db_->SQLSelect("Select id from allpagestore order by id");
  ASSERT_TRUE(sorted);
  sorted->MoveNext();
  sorted->MoveNext();
  EXPECT_TRUE(sorted->eof());
  sorted->MoveNext();
  EXPECT_TRUE(sorted->eof());  // sorted results do not start again
}

// A scan started again on an unchanged table goes straight to the rows the last pass found; a
// row inserted, rewritten through the cursor or deleted since is seen as a full pass sees it.
TEST_F(RecordTable, StartingAgainSeesWhatChangedSinceTheLastPass) {
  std::vector<std::string> ids;
  for (int n = 1; n <= 600; ++n) ids.push_back(std::to_string(n));
  makeRecordTable(*db_, ids);
  auto cursor = db_->SQLSelect("Select * from allpagestore where id =7");
  ASSERT_TRUE(cursor);
  const auto texts = [&cursor](int rows) {
    std::vector<std::string> seen;
    for (int i = 0; i < rows; ++i) {
      cursor->MoveNext();
      seen.push_back(cursor->eof() ? "EOF" : cursor->Field("TEXT")->StringValue());
    }
    return seen;
  };
  EXPECT_EQ(texts(4), (std::vector<std::string>{"EOF", "text 7", "EOF", "text 7"}));
  EXPECT_EQ(db_->shortcutsTaken().passesFollowed, 2u) << "both passes begun again sought row 7 by its key";
  db::DatabaseRecord again;
  for (const char* column : {"id", "TEXT", "URL", "DATE"}) again.Column(column, column == std::string("id") ? "7" : "second");
  db_->InsertRecord("allpagestore", again);  // behind the row the cursor stands on: the walk meets it
  EXPECT_EQ(texts(6), (std::vector<std::string>{"second", "EOF", "text 7", "second", "EOF", "text 7"}));
  EXPECT_EQ(db_->shortcutsTaken().passesFollowed, 3u) << "not the pass the insertion cut into, the whole one after it";
  cursor->Edit();
  cursor->Field("TEXT")->StringValue("rewritten");
  cursor->Update();  // the row moves behind the others
  EXPECT_EQ(texts(6), (std::vector<std::string>{"second", "EOF", "second", "rewritten", "EOF", "second"}));
  db_->SQLExecute("DELETE FROM allpagestore WHERE id = 7");
  EXPECT_EQ(texts(3), (std::vector<std::string>{"EOF", "EOF", "EOF"}));
}

TEST_F(RecordTable, FieldAccess) {
  makeRecordTable(*db_, {"7"});
  auto cursor = db_->SQLSelect("Select * from allpagestore where id =7");
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->FieldCount(), 4);
  EXPECT_FALSE(cursor->IdxField(0));
  EXPECT_FALSE(cursor->IdxField(5));
  EXPECT_EQ(cursor->IdxField(4)->Name(), "URL");
  EXPECT_FALSE(cursor->Field("nothing"));
  EXPECT_EQ(cursor->Field("id")->IntegerValue(), 7);
  EXPECT_DOUBLE_EQ(cursor->Field("id")->DoubleValue(), 7.0);

  auto none = db_->SQLSelect("Select * from allpagestore where id =8");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->eof());
  EXPECT_TRUE(none->bof());
  auto count = db_->SQLSelect("Select count(*) from allpagestore where id = 8");
  ASSERT_TRUE(count);
  EXPECT_TRUE(count->eof());

  // Begun again at its end, an empty result finds the row added since and reads it.
  execute(*db_, {"INSERT INTO allpagestore (id, TEXT) VALUES ('8', 'eight')"});
  none->MoveNext();
  EXPECT_FALSE(none->eof());
  EXPECT_FALSE(none->bof());
  EXPECT_EQ(none->Field("TEXT")->StringValue(), "eight");
  none->MoveNext();
  EXPECT_TRUE(none->eof());
  EXPECT_EQ(none->Field("TEXT")->StringValue(), "");
}

TEST_F(RecordTable, EditUpdateAndDelete) {
  makeRecordTable(*db_, {"1", "2", "3"});
  auto cursor = db_->SQLSelect("Select * from allpagestore where id =2");
  ASSERT_TRUE(cursor);
  auto text = cursor->Field("TEXT");
  text->StringValue("ignored");  // no Edit yet
  EXPECT_EQ(text->StringValue(), "text 2");
  cursor->Update();  // nothing pending: the row keeps its place
  EXPECT_EQ(column(selectAll(*db_, "Select id from allpagestore"), 0), (std::vector<std::string>{"1", "2", "3"}));

  cursor->Edit();
  text->StringValue("changed");
  EXPECT_EQ(text->StringValue(), "changed");  // the pending value
  cursor->Update();
  EXPECT_EQ(text->StringValue(), "changed");  // pending values stay until MoveNext
  EXPECT_FALSE(db_->Error());
  // Rewritten rows of a table without primary key come last, once the scan has ended.
  cursor->MoveNext();
  EXPECT_TRUE(cursor->eof());
  EXPECT_EQ(selectAll(*db_, "Select id, TEXT, URL from allpagestore").rows,
            (Rows{{"1", "text 1", "url 1"}, {"3", "text 3", "url 3"}, {"2", "changed", "url 2"}}));

  // The application's removal: Edit, DeleteRecord, Update.
  auto removal = db_->SQLSelect("Select * from allpagestore where id =3");
  ASSERT_TRUE(removal);
  removal->Edit();
  removal->DeleteRecord();
  removal->Update();
  EXPECT_EQ(removal->Field("id")->StringValue(), "3");  // still reads the deleted row
  db_->Commit();
  EXPECT_EQ(column(selectAll(*db_, "Select id from allpagestore where id >0"), 0), (std::vector<std::string>{"1", "2"}));
  reopen();
  EXPECT_EQ(selectAll(*db_, "Select id, TEXT from allpagestore").rows, (Rows{{"1", "text 1"}, {"2", "changed"}}));
}

TEST_F(RecordTable, RecordItemsStandInReverseOrderOfSetting) {
  DatabaseRecord record;
  record.Column("id", "1");
  record.Column("TEXT", "ab");
  record.Column("URL", "u");
  record.Column("DATE", "d");
  record.Column("text", "ab");  // the same column, ignoring case: replaced in place
  EXPECT_EQ(record.Column("Url"), "u");
  EXPECT_FALSE(record.Column("nothing"));
  std::vector<std::string> names;
  for (const auto& pair : record.pairs()) names.push_back(pair.first);
  EXPECT_EQ(names, (std::vector<std::string>{"DATE", "URL", "TEXT", "id"}));

  makeRecordTable(*db_, {});
  db_->InsertRecord("allpagestore", record);
  db_->Close();
  std::ifstream file(path(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string items("\x03\x05\0\0\0\x01" "d" "\x02\x05\0\0\0\x01" "u" "\x01\x05\0\0\0\x02" "ab" "\x00\x05\0\0\0\x01" "1", 29);
  size_t at = bytes.find(items);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(bytes.substr(at - 10, 3), std::string("\x00\x27\x41", 3));  // 39 bytes, live
  EXPECT_EQ((at - 64) / 8192, 4u);  // the table's tree: identifier 4, page 4
}

}  // namespace
}  // namespace db::testing
