// A save, an update or a delete that the disk refuses (as when it is full) is told with the
// engine's error and changes nothing; the page, its keywords and its number stay on screen,
// so that nothing typed is lost, and an update never loses the record it would have replaced.
#include "db/Database.h"
#include "support/RecordWindow.h"
#include "tests/support/FaultInjection.h"
#include "ui/EditField.h"

namespace {

using testsupport::FaultyFileSystem;

class FullDiskTest : public RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    if (!HasFatalFailure()) openWindow(numberedRows(3));
  }
  // One message, beginning with `start` and naming the engine's error.
  void expectToldOnce(const char* start) const {
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(start)) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains("(error 102)")) << messages.first().toStdString();
  }
  // Record 2 is unchanged, in the database the window holds and in the file once it is let go.
  void expectRecordTwoKept() {
    const FileRow recordTwo{"2", "record 2", "keys 2", "1/1/24 1:00:00 AM"};
    EXPECT_EQ(rowsNow()[1], recordTwo);
    app->globals().currentDatabase.reset();
    app->globals().currentCursor.reset();
    const std::vector<FileRow> stored = fileRows(databasePath());
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1], recordTwo);
  }
  // The next write or flush fails, the ones after it pass.
  void failNextWrite() {
    faulty.failAt(FaultyFileSystem::kWrite | FaultyFileSystem::kFlush, 1, /*sticky=*/false);
  }

  FaultyFileSystem faulty;
  testsupport::ScopedFileSystem installed{faulty};  // the window's database writes through it
};

}  // namespace

TEST_F(FullDiskTest, SaveThatCannotBeWrittenKeepsThePageAndStoresNothing) {
  setPage("a page typed by hand");
  field("urlfield").SetText("typed keys");
  failNextWrite();
  click("savrec");
  expectToldOnce("Record 4 could not be stored!");
  EXPECT_TRUE(faulty.hasFailed());
  EXPECT_EQ(pageText(), "a page typed by hand");
  EXPECT_EQ(field("urlfield").Text(), "typed keys");
  EXPECT_EQ(field("idfield").Text(), "");
  EXPECT_EQ(rowsNow().size(), 3u);
  EXPECT_EQ(app->globals().nextRecordNumber, 4);

  click("savrec");  // the disk has room again
  EXPECT_EQ(rowsNow().size(), 4u);
  EXPECT_EQ(field("idfield").Text(), "4");
}

TEST_F(FullDiskTest, UpdateThatCannotBeWrittenKeepsTheOldRecord) {
  doubleClickRow("idlist2", 2);
  ASSERT_EQ(field("idfield").Text(), "2");
  setPage("an edit typed by hand");
  failNextWrite();
  click("updaterecord");
  expectToldOnce("Record 2 could not be stored!");
  EXPECT_EQ(pageText(), "an edit typed by hand");
  EXPECT_EQ(field("idfield").Text(), "2");
  expectRecordTwoKept();
}

TEST_F(FullDiskTest, DeleteThatCannotBeWrittenKeepsTheRecord) {
  doubleClickRow("idlist2", 2);
  click("delrec");
  failNextWrite();
  click("reallydelete");
  expectToldOnce("Record 2 could not be deleted!");
  EXPECT_EQ(listed(list("idlist2")), QStringList({"id", "1", "2", "3"}));
  expectRecordTwoKept();
}

// The commits made only to finish reading (opening a record, "New DB" putting the cursor
// away) write what is still pending; one that fails is told, not left for a later save.
TEST_F(FullDiskTest, ACommitThatOnlyFinishesReadingIsToldWhenItFails) {
  const auto leavePending = [this](const char* id) {
    db::DatabaseRecord row;
    row.Column("id", id);
    app->globals().currentDatabase->InsertRecord("allpagestore", row);
  };
  leavePending("8");
  failNextWrite();
  doubleClickRow("idlist2", 2);
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_TRUE(messages[0].startsWith("Clipnest could not finish reading the database! "))
      << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains("(error 102)")) << messages[0].toStdString();
  EXPECT_EQ(field("idfield").Text(), "2");  // the record was read whole
  EXPECT_EQ(pageText(), "record 2");

  messages.clear();
  leavePending("9");
  failNextWrite();
  click("newdb");
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_TRUE(messages[0].startsWith("Clipnest could not finish reading the database! "))
      << messages[0].toStdString();
}
