// A save or an update that the disk refuses (as when it is full) is told, stores nothing, and
// leaves the page, its keywords and its number on screen, so that nothing typed is lost; an
// update never loses the record it would have replaced.
#include "db/pagestore/FaultInjection.h"
#include "support/RecordWindow.h"
#include "ui/EditField.h"

namespace {

using db::pagestore::FaultyFileSystem;

class FullDiskTest : public RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    if (!HasFatalFailure()) openWindow(numberedRows(3));
  }
  // The next write or flush fails, the ones after it pass.
  void failNextWrite() {
    faulty.failAt(FaultyFileSystem::kWrite | FaultyFileSystem::kFlush, 1, /*sticky=*/false);
  }

  FaultyFileSystem faulty;
  db::pagestore::ScopedFileSystem installed{faulty};  // the window's database writes through it
};

}  // namespace

TEST_F(FullDiskTest, SaveThatCannotBeWrittenKeepsThePageAndStoresNothing) {
  setPage("a page typed by hand");
  field("urlfield").SetText("typed keys");
  failNextWrite();
  click("savrec");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages.first().startsWith("Record 4 could not be stored!"))
      << messages.first().toStdString();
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
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages.first().startsWith("Record 2 could not be stored!"))
      << messages.first().toStdString();
  EXPECT_EQ(rowsNow()[1], (FileRow{"2", "record 2", "keys 2", "1/1/24 1:00:00 AM"}));
  EXPECT_EQ(pageText(), "an edit typed by hand");
  EXPECT_EQ(field("idfield").Text(), "2");

  app->globals().currentDatabase.reset();  // what the file holds
  app->globals().currentCursor.reset();
  EXPECT_EQ(fileRows(databasePath())[1], (FileRow{"2", "record 2", "keys 2", "1/1/24 1:00:00 AM"}));
}
