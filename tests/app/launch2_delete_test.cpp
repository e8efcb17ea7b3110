// "Delete Current Record!" asks, "Continue!" removes the one record (never record one) and
// leaves the window in the search state; "Cancel!" and "Search Text!" leave the record alone.
#include "support/RecordWindow.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"

namespace {

// The fixture opens records 1 to 9, and the row "id" heads idlist2, so row n holds record n and
// openRow(5) opens record 5. A deletion takes two clicks: "delrec" puts the question and
// "reallydelete" carries it out, with confirmMode telling which job "reallydelete" has at that
// moment.
class DeleteTest : public RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    if (!HasFatalFailure()) openWindow(numberedRows(9));
  }
  void openRow(int row) { doubleClickRow("idlist2", row); }
};

const char* const question5 = "Delete record # 5?\rIt cannot be recovered!";

}  // namespace

TEST_F(DeleteTest, AskingShowsTheQuestionAndLocksTheRecord) {
  openRow(5);
  click("delrec");
  // 0 goes with the delete question and 1 with the search state, which the tests below find after
  // "reallydelete".
  EXPECT_EQ(app->globals().confirmMode, 0);
  EXPECT_EQ(caption("explaintext"), question5);
  EXPECT_EQ(caption("explain2"), question5);
  EXPECT_FALSE(isShown("page"));
  for (const char* shown : {"idlist", "reallydelete", "cancel", "explaintext", "explain2"})
    EXPECT_TRUE(isShown(shown)) << shown;
  for (const char* hidden : {"radiogroup", "textradio", "urlradio"})
    EXPECT_FALSE(isShown(hidden)) << hidden;
  for (const char* disabled : {"idlist2", "delrec", "append", "export", "savrec",
                               "updaterecord", "appendrec"})
    EXPECT_FALSE(isEnabled(disabled)) << disabled;
  EXPECT_TRUE(isEnabled("launch"));
  EXPECT_TRUE(isEnabled("searchtext"));

  click("cancel");
  EXPECT_EQ(pageText(), "record 5");
  EXPECT_EQ(rowsNow().size(), 9u);
}

TEST_F(DeleteTest, ContinueRemovesTheRecordAndGoesToTheSearchState) {
  openRow(5);
  click("delrec");
  click("reallydelete");
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(listed(list("idlist2")), QStringList({"id", "1", "2", "3", "4", "6", "7", "8", "9"}));
  const std::vector<FileRow> rows = rowsNow();
  ASSERT_EQ(rows.size(), 8u);
  for (const FileRow& row : rows) EXPECT_NE(row.id, "5");
  // The number stays in its field although the record is gone and the page and keywords are
  // emptied.
  EXPECT_EQ(field("idfield").Text(), "5");
  EXPECT_EQ(pageText(), "");
  EXPECT_EQ(field("urlfield").Text(), "");
  EXPECT_EQ(app->globals().confirmMode, 1);
  EXPECT_EQ(caption("explaintext"), "Select search type, enter words and click Continue!");
  for (const char* shown : {"idlist", "textradio", "urlradio", "radiogroup", "reallydelete",
                            "cancel"})
    EXPECT_TRUE(isShown(shown)) << shown;
  EXPECT_FALSE(isShown("page"));
  EXPECT_FALSE(isEnabled("delrec"));
  EXPECT_FALSE(isEnabled("idlist2"));

  click("cancel");  // the number stays free while the database is open
  setPage("after the delete");
  click("savrec");
  // Records 1 to 9 make 10 the next number; the gap at 5 is not filled.
  EXPECT_EQ(field("idfield").Text(), "10");
}

TEST_F(DeleteTest, RecordOneIsRefused) {
  openRow(1);
  click("delrec");
  // The question is put for record one as well; the refusal comes after "reallydelete".
  EXPECT_EQ(caption("explaintext"), "Delete record # 1?\rIt cannot be recovered!");
  click("reallydelete");
  EXPECT_EQ(messages, QStringList{"You may not delete record one!"});
  EXPECT_EQ(rowsNow().size(), 9u);
  EXPECT_EQ(app->globals().confirmMode, 1);  // the search state all the same
  EXPECT_EQ(pageText(), "");
}

TEST_F(DeleteTest, SearchTextInsteadOfContinueDeletesNothing) {
  openRow(5);
  click("delrec");
  click("searchtext");
  field("urlfield").SetText("record 5");
  // "searchtext" has turned this button from deleting to searching, so the click looks for the
  // words and all nine records stay.
  click("reallydelete");
  EXPECT_EQ(rowsNow().size(), 9u);
  ASSERT_EQ(list("idlist").ListCount(), 1);
  // Column 2 of a hit holds the record's number.
  EXPECT_EQ(list("idlist").Cell(0, 2), "5");
}
