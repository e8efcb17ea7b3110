// The record window without a mouse: Tab through the controls as they lie on the screen in
// every state, Return or Enter on a row of either list opening its record, Escape cancelling
// the search and the delete question, the focus where the next key belongs, F10 opening the
// menus.
#include <QAction>
#include <QMenu>

#include "support/Keyboard.h"
#include "support/RecordWindow.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"
#include "ui/MenuBar.h"

namespace {

class RecordKeyboardTest : public RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    if (HasFatalFailure()) return;
    openWindow(numberedRows(5));
    activate(*recordWindow);
  }
  QString focused() const { return focusedControl(*recordWindow); }
  // Searches the text for words typed where the focus is after "Search Text!".
  void searchFor(const QString& words) {
    click("searchtext");
    typeKeys(words);
    click("reallydelete");
  }
};

struct EnterKey {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};
const EnterKey enterKeys[] = {{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}};

}  // namespace

TEST_F(RecordKeyboardTest, TabFollowsTheScreenInEveryState) {
  ASSERT_EQ(focused(), "page");
  // The opening state: "Delete Current Record!" waits for a record.
  EXPECT_EQ(tabWay(*recordWindow, 14),
            QStringList({"idfield", "idlist2", "urlfield", "searchtext", "savrec", "appendrec",
                         "backup", "updaterecord", "newdb", "launch", "append", "export", "page",
                         "idfield"}));
  EXPECT_EQ(tabWay(*recordWindow, 2, true), QStringList({"page", "export"}));

  list("idlist2").setFocus();
  press(Qt::Key_End);
  press(Qt::Key_Return);  // the editing state
  ASSERT_EQ(focused(), "page");
  EXPECT_EQ(tabWay(*recordWindow, 10).mid(7), QStringList({"updaterecord", "delrec", "newdb"}));

  click("delrec");  // the delete question: the page gives way to the search list
  ASSERT_EQ(focused(), "reallydelete");
  EXPECT_EQ(tabWay(*recordWindow, 8),
            QStringList({"urlfield", "searchtext", "backup", "newdb", "launch", "idlist",
                         "idfield", "cancel"}));

  click("searchtext");  // the search panel, its checked search type a stop; the record
                        // number list waits, as the question left it
  ASSERT_EQ(focused(), "urlfield");
  EXPECT_EQ(tabWay(*recordWindow, 9),
            QStringList({"backup", "newdb", "launch", "idlist", "idfield", "textradio", "cancel",
                         "reallydelete", "urlfield"}));
}

TEST_F(RecordKeyboardTest, ReturnOrEnterOnARowOpensItsRecord) {
  for (const EnterKey& enter : enterKeys) {
    SCOPED_TRACE(enter.key);
    list("idlist2").setFocus();
    press(Qt::Key_Home);
    press(Qt::Key_Down);
    press(Qt::Key_Down);  // record 2, below the row "id" and record 1
    press(enter.key, enter.modifiers);
    EXPECT_EQ(field("idfield").Text(), "2");
    EXPECT_EQ(pageText(), "record 2");
    EXPECT_EQ(focused(), "page");

    searchFor("record");
    EXPECT_EQ(focused(), "idlist");  // the hits, the first chosen
    EXPECT_EQ(list("idlist").ListIndex(), 0);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(enter.key, enter.modifiers);
    EXPECT_EQ(field("idfield").Text(), "4");
    EXPECT_TRUE(isShown("page"));
    EXPECT_EQ(focused(), "page");
  }
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(RecordKeyboardTest, EscapeCancelsTheSearchAndTheDeleteQuestion) {
  doubleClickRow("idlist2", 3);  // record 3
  press(Qt::Key_Escape);  // nothing to cancel
  EXPECT_TRUE(isShown("page"));

  click("searchtext");
  press(Qt::Key_Escape);
  EXPECT_TRUE(isShown("page"));
  EXPECT_FALSE(isShown("cancel") || isShown("idlist") || isShown("radiogroup"));
  EXPECT_EQ(focused(), "page");

  click("delrec");
  press(Qt::Key_Escape);
  EXPECT_TRUE(isShown("page"));
  EXPECT_TRUE(isEnabled("idlist2") && isEnabled("delrec"));
  EXPECT_EQ(rowsNow().size(), 5u);  // nothing deleted
}

TEST_F(RecordKeyboardTest, TheFocusGoesWhereTheNextKeyBelongs) {
  searchFor("no such words");
  EXPECT_EQ(field("urlfield").Text(), "no such words");  // typed where they belong
  EXPECT_EQ(list("idlist").ListCount(), 0);
  EXPECT_EQ(focused(), "urlfield");  // for other words

  doubleClickRow("idlist2", 4);  // record 4
  click("delrec");
  EXPECT_EQ(focused(), "reallydelete");
  press(Qt::Key_Space);  // "Continue!" deletes; the search panel waits for words
  EXPECT_EQ(listed(list("idlist2")), QStringList({"id", "1", "2", "3", "5"}));
  EXPECT_EQ(focused(), "urlfield");
  typeKeys("record 5");
  press(Qt::Key_Tab, Qt::ShiftModifier);  // back to "Continue!"
  ASSERT_EQ(focused(), "reallydelete");
  press(Qt::Key_Space);
  ASSERT_EQ(list("idlist").ListCount(), 1);
  EXPECT_EQ(list("idlist").Cell(0, 2), "5");
}

TEST_F(RecordKeyboardTest, F10OpensTheFirstMenu) {
  QMenu* file = recordWindow->menuBar()->actions().first()->menu();
  press(Qt::Key_F10);
  EXPECT_TRUE(file->isVisible());
  EXPECT_EQ(file->title(), "File");
}
