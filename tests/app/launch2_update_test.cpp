// "Update Record!": the page written back under its number (the row moves to the end of the
// list), or stored as a new chain when it has grown too long; record one, an unsaved page and
// a page that cannot be stored are refused without touching the record.
#include "recordmodel/Stamp.h"
#include "support/RecordWindow.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"

namespace {

class UpdateTest : public RecordWindowTest {
 protected:
  // Opens record `number` from the record number list, whose rows follow the header row.
  void openFromList(int number) {
    const int row = int(listed(list("idlist2")).indexOf(QString::number(number)));
    ASSERT_GT(row, 0);
    doubleClickRow("idlist2", row);
    ASSERT_EQ(field("idfield").Text(), QString::number(number));
  }
  recordmodel::Stamp stamp() const { return recordmodel::Stamp(clock); }
  std::string updatedLine() const { return stamp().updatedLine().toStdString(); }
};

}  // namespace

TEST_F(UpdateTest, InPlaceKeepsTheNumberAndMovesTheRecordToTheEnd) {
  openWindow(numberedRows(9));
  openFromList(5);
  EXPECT_EQ(pageText(), "record 5");
  EXPECT_EQ(field("urlfield").Text(), "keys 5");
  setPage("record 5\r\nedited");
  field("urlfield").SetText("new keys");
  click("updaterecord");

  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(listed(list("idlist2")),
            QStringList({"id", "1", "2", "3", "4", "6", "7", "8", "9", "5"}));
  const std::vector<FileRow> rows = rowsNow();
  ASSERT_EQ(rows.size(), 9u);
  // The whole row is compared, so the date must have changed to the clock's time as well.
  EXPECT_EQ(rows.back(), (FileRow{"5", "record 5\nedited" + updatedLine(), "new keys",
                                    stamp().text().toStdString()}));
  EXPECT_EQ(field("idfield").Text(), "5");
  EXPECT_EQ(pageText().toStdString(), rows.back().text);
  EXPECT_EQ(field("urlfield").Text(), "new keys");
  // An update in place takes no new number.
  EXPECT_EQ(app->globals().nextRecordNumber, 10);

  click("updaterecord");  // each update adds one more line
  // The page shown after the first update already ends with its line, so the second one follows
  // it.
  EXPECT_EQ(storedText("5").toStdString(), "record 5\nedited" + updatedLine() + updatedLine());
}

TEST_F(UpdateTest, PageGrownPastOneRecordBecomesANewChainAndTheRecordStays) {
  openWindow(numberedRows(19));
  openFromList(5);
  // 16,000 characters make three segments, and each has its own letter to show where the cuts
  // fall.
  const QString page = QString(7500, 'a') + QString(7500, 'b') + QString(1000, 'c');
  setPage(page);
  click("updaterecord");

  EXPECT_EQ(messages,
            QStringList{"This page is too large it will now be split into several records!"});
  const std::vector<FileRow> rows = rowsNow();
  ASSERT_EQ(rows.size(), 22u);
  EXPECT_EQ(rows[4], (FileRow{"5", "record 5", "keys 5", "1/1/24 1:00:00 AM"}));
  const std::string saved = stamp().savedLine().toStdString();
  // Each segment names the number of the next, and the last one points back to the first: 20 to
  // 21, 21 to 22, 22 to 20.
  EXPECT_EQ(rows[19].text, std::string(7500, 'a') + saved +
                               "\nThis record has been split segment 2 is on record # 21");
  EXPECT_EQ(rows[20].text, std::string(7500, 'b') + saved +
                               "\nThis record has been split segment 3 is on record # 22");
  EXPECT_EQ(rows[21].text, std::string(1000, 'c') + saved +
                               "\nThis is the last record! The first segment is on record # 20");
  EXPECT_EQ(field("idfield").Text(), "22");
  EXPECT_EQ(pageText().toStdString(), rows[21].text);
  EXPECT_EQ(app->globals().nextRecordNumber, 23);
  // With the header in row 0, row 19 is record 19 and the new chain follows it.
  EXPECT_EQ(listed(list("idlist2")).mid(19), QStringList({"19", "20", "21", "22"}));
}

TEST_F(UpdateTest, RecordOneAndAnEmptyNumberAreNotUpdated) {
  openWindow(numberedRows(3));
  openFromList(1);
  setPage("changed welcome");
  click("updaterecord");
  EXPECT_EQ(messages, QStringList{"You may not update record one!"});
  EXPECT_EQ(storedText("1"), "Welcome to Clipnest! Visit our web site below for the latest info!");

  messages.clear();
  field("idfield").SetText("");
  click("updaterecord");
  // Without a number the click does nothing and says nothing, unlike the refusal for record one.
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(rowsNow().size(), 3u);
  EXPECT_EQ(pageText(), "changed welcome");
}

TEST_F(UpdateTest, PageThatCannotBeStoredLeavesTheRecordAndTheScreenAsTheyWere) {
  openWindow(numberedRows(3));
  openFromList(2);
  setPage("an edit worth keeping");
  const QString keywords(8200, QChar('k'));
  field("urlfield").SetText(keywords);
  click("updaterecord");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages.first().contains("too long")) << messages.first().toStdString();
  // Still in second place: a successful update would have moved the row to the end.
  EXPECT_EQ(rowsNow()[1], (FileRow{"2", "record 2", "keys 2", "1/1/24 1:00:00 AM"}));
  EXPECT_EQ(pageText(), "an edit worth keeping");
  EXPECT_EQ(field("urlfield").Text(), keywords);
  EXPECT_EQ(field("idfield").Text(), "2");
}
