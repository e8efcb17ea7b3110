// The record number list: a double-click opens a record, a selection names the record that
// "Append Record!" adds, and a click on the heading sorts the rows by their text.
#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include "support/RecordWindow.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"

namespace {

class BrowseTest : public RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    if (!HasFatalFailure()) openWindow(numberedRows(12));
  }
  void clickHeading() {
    QTest::qWait(QApplication::doubleClickInterval() + 20);  // a click, not a double-click
    QHeaderView& heading = *list("idlist2").header();
    QTest::mouseClick(heading.viewport(), Qt::LeftButton, {}, {5, heading.height() / 2});
  }
};

const char* const welcome = "Welcome to Clipnest! Visit our web site below for the latest info!";

}  // namespace

TEST_F(BrowseTest, DoubleClickOpensTheRecordOfTheRow) {
  click("searchtext");  // opening ends any panel
  doubleClickRow("idlist2", 12);
  EXPECT_EQ(field("idfield").Text(), "12");
  EXPECT_EQ(pageText(), "record 12");
  EXPECT_EQ(app->globals().pageText, "record 12");
  EXPECT_EQ(field("urlfield").Text(), "keys 12");
  EXPECT_TRUE(isShown("page"));
  EXPECT_FALSE(isShown("idlist"));
  for (const char* enabled : {"searchtext", "savrec", "updaterecord", "delrec", "append",
                              "export", "launch", "appendrec"})
    EXPECT_TRUE(isEnabled(enabled)) << enabled;

  doubleClickRow("idlist2", 0);  // the header row "id" stands for number 0: no record
  EXPECT_EQ(field("idfield").Text(), "");
  EXPECT_EQ(pageText(), "");
  EXPECT_EQ(field("urlfield").Text(), "");
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BrowseTest, SelectionNamesTheRecordToAppend) {
  selectRow("idlist2", 12);
  EXPECT_EQ(caption("appendrec"), "Append record # 12");
  selectRow("idlist2", 0);
  EXPECT_EQ(caption("appendrec"), "Append record # 0");

  // A listing drops the selection; the caption then names no record, as the button acts.
  selectRow("idlist2", 12);
  setPage("a new page");
  click("savrec");
  EXPECT_EQ(list("idlist2").ListIndex(), -1);
  EXPECT_EQ(caption("appendrec"), "Append record # 0");
}

TEST_F(BrowseTest, AppendRecordAddsItsStoredTextToTheEndOfThePage) {
  setPage("my page");
  field("urlfield").SetText("my keys");
  selectRow("idlist2", 1);
  click("appendrec");
  EXPECT_EQ(pageText(), QString("my page") + welcome);
  EXPECT_EQ(field("urlfield").Text(), "my keys");
  EXPECT_EQ(rowsNow().size(), 12u);

  selectRow("idlist2", 0);  // number 0: nothing to add, nothing said
  click("appendrec");
  EXPECT_EQ(pageText(), QString("my page") + welcome);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BrowseTest, AppendRecordStaysWithinTheLimitOfThePage) {
  setPage(QString(55000 - int(strlen(welcome)), 'x'));
  selectRow("idlist2", 1);
  click("appendrec");
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(field("page").Text().size(), 55000);

  setPage(QString(55001 - int(strlen(welcome)), 'x'));
  click("appendrec");
  EXPECT_EQ(messages, QStringList{"The additional text will make the current record too large! "
                                  "Please save the current record and then you may proceed!"});
  EXPECT_EQ(field("page").Text(), QString(55001 - int(strlen(welcome)), 'x'));
}

TEST_F(BrowseTest, HeadingSortsTheRowsByTheirTextUntilTheNextListing) {
  clickHeading();
  EXPECT_EQ(listed(list("idlist2")),
            QStringList({"1", "10", "11", "12", "2", "3", "4", "5", "6", "7", "8", "9", "id"}));
  clickHeading();
  EXPECT_EQ(listed(list("idlist2")).first(), "id");
  setPage("a new page");
  click("savrec");
  EXPECT_EQ(listed(list("idlist2")),
            QStringList({"id", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12",
                         "13"}));
}
