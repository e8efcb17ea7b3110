// Read errors in the middle of the record model's scans: the disk stops giving its data a few
// pages into the table. Every scan reports the engine's read error and gives no part of what
// it read, so no shortened list, search or next record number passes for a whole one.
#include <QFile>
#include <functional>

#include "db/Database.h"
#include "recordmodel/RecordModel.h"
#include "recordmodel/Search.h"
#include "support/CountingFileSystem.h"
#include "support/Fixture.h"
#include "support/Records.h"

namespace {

constexpr int kRecords = 300;
constexpr uint64_t kFailingRead = 5;  // counted from the opening

class ReadErrorTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::vector<std::string> ids;
    for (int id = 1; id <= kRecords; ++id) ids.push_back(std::to_string(id));
    makeRecordDatabase(path(), ids);
    // Pages of 2,000 characters, so that the table takes many leaves.
    const auto database = db::Database::Open(QFile::encodeName(path()).toStdString());
    ASSERT_TRUE(database);
    const auto cursor = database->SQLSelect("select * from allpagestore");
    ASSERT_TRUE(cursor);
    for (; !cursor->eof(); cursor->MoveNext()) {
      cursor->Edit();
      cursor->Field("TEXT")->StringValue("page " + cursor->Field("id")->StringValue() + " " +
                                         std::string(2000, 'x'));
      cursor->Update();
    }
    cursor->Close();
    database->Commit();
    ASSERT_FALSE(database->Error()) << database->ErrorMessage();
  }
  QString path() const { return programPath("read.rdb"); }

  // Opens the file through the counting file system; with `failAfter`, every read from the
  // failAfter-th one after the opening fails.
  void openFile(uint64_t failAfter) {
    state.currentCursor.reset();
    state.currentDatabase.reset();
    counting.reads = 0;
    counting.failFromRead = 0;
    state.currentDatabase = db::Database::Open(QFile::encodeName(path()).toStdString());
    ASSERT_TRUE(state.currentDatabase);
    opened = counting.reads;
    if (failAfter != 0) counting.failFromRead = opened + failAfter;
  }

  dbtest::CountingFileSystem counting;
  testsupport::ScopedFileSystem installed{counting};
  recordmodel::RecordState state;
  uint64_t opened = 0;
};

std::vector<int32_t> allNumbers() {
  std::vector<int32_t> numbers{0};
  for (int32_t id = 1; id <= kRecords; ++id) numbers.push_back(id);
  return numbers;
}

}  // namespace

TEST_F(ReadErrorTest, EveryScanCutShortIsReportedAndGivesNothing) {
  // What a scan gave: its outcome, and whether it handed back anything at all.
  struct Scan {
    const char* name;
    std::function<std::pair<recordmodel::Outcome, bool>(recordmodel::RecordState&)> run;
  };
  const Scan scans[] = {
      {"record number listing",
       [](recordmodel::RecordState& s) {
         auto listing = recordmodel::listRecordNumbers(s);
         return std::pair(listing.outcome, !listing.value.fieldNames.isEmpty() || listing.value.rowCount() > 0);
       }},
      {"next record number",
       [](recordmodel::RecordState& s) {
         s.nextRecordNumber = 77;
         auto listing = recordmodel::findNextRecordNumber(s);
         return std::pair(listing.outcome, listing.value.rowCount() > 0 || s.nextRecordNumber != 77);
       }},
      {"reading the last record",
       [](recordmodel::RecordState& s) {
         auto record = recordmodel::readRecord(s, kRecords);
         return std::pair(record.outcome, !record.value.id.isEmpty() || !record.value.text.isEmpty());
       }},
      {"search",
       [](recordmodel::RecordState& s) {
         auto hits = recordmodel::findRecords(*s.currentDatabase, allNumbers(), "page", recordmodel::SearchColumn::Text);
         return std::pair(hits.outcome, !hits.value.empty());
       }},
      {"every record",
       [](recordmodel::RecordState& s) {
         auto rows = recordmodel::readAllRecords(s);
         return std::pair(rows.outcome, !rows.value.empty());
       }},
  };
  for (const Scan& scan : scans) {
    SCOPED_TRACE(scan.name);
    openFile(0);
    const auto [whole, gave] = scan.run(state);
    ASSERT_TRUE(whole) << whole.reason().toStdString();
    ASSERT_TRUE(gave);
    ASSERT_GT(counting.reads - opened, kFailingRead) << "the scan must read past the failing page";

    openFile(kFailingRead);
    const auto [cut, gaveAnything] = scan.run(state);
    EXPECT_FALSE(cut);
    EXPECT_TRUE(cut.reason().contains("(error 103)")) << cut.reason().toStdString();
    EXPECT_FALSE(gaveAnything);
  }
}
