// The chooser without a mouse: the focus where the next key belongs, Tab through the
// controls as they lie on the screen, Return on a row opening it, Escape cancelling the
// confirmation panel, F10 and Alt opening the menus.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include "support/Chooser.h"
#include "support/Keyboard.h"
#include "support/Records.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"
#include "ui/MenuBar.h"
#include "ui/StaticText.h"

namespace {

class ChooserKeyboardTest : public ChooserCommandTest {
 protected:
  void startWith(const QStringList& databases) {
    for (const QString& name : databases) makeRecordDatabase(dataPath(name), {"1"});
    start();
    activate(chooser());
  }
  // Selects the entry with the keyboard: the first row (Space selects the row with the focus
  // frame), then down to it.
  void selectByKeys(const QString& name) {
    press(Qt::Key_Home);
    press(Qt::Key_Space);
    for (int row = 0; row < listed().indexOf(name); ++row) press(Qt::Key_Down);
    ASSERT_EQ(chooser().control<ui::ListBox>("launchbox").Text(), name);
  }
  QMenu* firstMenu() { return chooser().menuBar()->actions().first()->menu(); }
};

}  // namespace

TEST_F(ChooserKeyboardTest, ReturnOnARowOpensItAsADoubleClickDoes) {
  startWith({"a.rdb", "b.rdb"});
  EXPECT_EQ(focusedControl(chooser()), "launchbox");
  selectByKeys("b.rdb");
  press(Qt::Key_Return);
  EXPECT_EQ(openTitles(), QStringList({"Clipnest! b.rdb"}));
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ChooserKeyboardTest, EnterOnTheRowWithTheFocusFrameOpensIt) {
  startWith({"only.rdb"});
  press(Qt::Key_Backtab);
  press(Qt::Key_Tab);  // back into the list: its first row gets the focus frame
  ASSERT_EQ(focusedControl(chooser()), "launchbox");
  ASSERT_EQ(chooser().control<ui::ListBox>("launchbox").ListIndex(), -1);
  press(Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(openTitles(), QStringList({"Clipnest! only.rdb"}));
}

TEST_F(ChooserKeyboardTest, AKeyThatMovesTheFocusFrameSelectsItsRow) {
  startWith({"a.rdb", "b.rdb", "c.rdb"});
  auto& launchbox = chooser().control<ui::ListBox>("launchbox");
  for (const Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown}) {
    SCOPED_TRACE(QKeySequence(key).toString().toStdString());
    launchbox.SetListIndex(-1);
    press(Qt::Key_Backtab);
    press(Qt::Key_Tab);  // into the list with no row selected
    ASSERT_EQ(launchbox.ListIndex(), -1);
    press(key);
    ASSERT_TRUE(launchbox.currentIndex().isValid());
    EXPECT_EQ(launchbox.ListIndex(), launchbox.currentIndex().row());
    click("delete");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" / ").toStdString();
    EXPECT_EQ(chooser().control<ui::StaticText>("mesagetxt").Caption(),
              "You are about to delete the file named\r" + listed().at(launchbox.ListIndex()));
    click("cancel");
    messages.clear();
  }
}

TEST_F(ChooserKeyboardTest, AnEmptyListLeavesTheKeysToTheNameAndReturnDoesNothing) {
  startWith({});
  EXPECT_EQ(focusedControl(chooser()), "nameinput");
  chooser().control<ui::ListBox>("launchbox").setFocus();
  press(Qt::Key_Return);
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(openTitles(), QStringList({"Select Database!"}));
}

TEST_F(ChooserKeyboardTest, TabFollowsTheScreenInBothStates) {
  startWith({"a.rdb"});
  EXPECT_EQ(tabWay(chooser(), 6),
            QStringList({"nameinput", "quit", "new1", "name1", "delete", "launchbox"}));
  EXPECT_EQ(tabWay(chooser(), 2, true), QStringList({"delete", "name1"}));

  chooser().control<ui::ListBox>("launchbox").setFocus();
  selectByKeys("a.rdb");
  click("name1");  // the panel waits for the new name
  ASSERT_TRUE(panelShown());
  EXPECT_EQ(focusedControl(chooser()), "nameinput");
  EXPECT_EQ(tabWay(chooser(), 4), QStringList({"quit", "cancel", "reallydelete", "nameinput"}));
}

TEST_F(ChooserKeyboardTest, EscapeCancelsThePanelWhileItShows) {
  startWith({"a.rdb"});
  selectByKeys("a.rdb");
  press(Qt::Key_Escape);  // no panel: nothing to cancel
  EXPECT_FALSE(panelShown());
  EXPECT_TRUE(messages.isEmpty());

  click("name1");
  typeKeys("renamed");
  press(Qt::Key_Escape);
  EXPECT_FALSE(panelShown());
  EXPECT_EQ(typedName(), "renamed");  // as after "Cancel!"
  EXPECT_EQ(dataFolderEntries(), QStringList({"a.rdb"}));
  EXPECT_EQ(focusedControl(chooser()), "launchbox");

  selectByKeys("a.rdb");
  click("delete");  // the panel waits for the answer
  EXPECT_EQ(focusedControl(chooser()), "reallydelete");
  press(Qt::Key_Escape);
  EXPECT_FALSE(panelShown());
  EXPECT_EQ(dataFolderEntries(), QStringList({"a.rdb"}));
}

TEST_F(ChooserKeyboardTest, TheFocusGoesWhereTheNextKeyBelongs) {
  startWith({"a.rdb", "b.rdb"});
  selectByKeys("b.rdb");
  click("delete");
  press(Qt::Key_Space);  // "Continue!"
  EXPECT_EQ(dataFolderEntries(), QStringList({"a.rdb"}));
  EXPECT_EQ(focusedControl(chooser()), "launchbox");

  chooser().control<ui::ListBox>("launchbox").SetListIndex(-1);
  click("name1");  // nothing selected
  EXPECT_EQ(messages, QStringList({"You must select an item or create a new database!"}));
  EXPECT_EQ(focusedControl(chooser()), "launchbox");

  messages.clear();
  typeName("A");
  click("new1");  // refused: the next key types another name
  EXPECT_EQ(messages, QStringList({takenMessage, enterNameMessage}));
  EXPECT_EQ(focusedControl(chooser()), "nameinput");
}

TEST_F(ChooserKeyboardTest, F10AndAltAloneOpenTheFirstMenu) {
  startWith({"a.rdb"});
  press(Qt::Key_F10);
  ASSERT_TRUE(firstMenu()->isVisible());
  EXPECT_EQ(firstMenu()->title(), "File");
  QTest::keyClick(firstMenu(), Qt::Key_Escape);
  EXPECT_FALSE(firstMenu()->isVisible());

  QWidget* list = QApplication::focusWidget();
  QTest::keyPress(list, Qt::Key_Alt, Qt::AltModifier);
  QTest::keyClick(list, Qt::Key_A, Qt::AltModifier);  // Alt with another key: no menu
  QTest::keyRelease(list, Qt::Key_Alt);
  EXPECT_FALSE(firstMenu()->isVisible());
  QTest::keyPress(list, Qt::Key_Alt, Qt::AltModifier);
  QTest::keyRelease(list, Qt::Key_Alt);
  EXPECT_TRUE(firstMenu()->isVisible());
  QTest::keyClick(firstMenu(), Qt::Key_Escape);
}

// The window system hands each key to the window before its focused control, as the real
// program meets them.
TEST_F(ChooserKeyboardTest, AltAloneFromTheWindowSystemOpensTheMenuAndLeavesTheShortcutsWorking) {
  startWith({});
  QWindow* window = chooser().windowHandle();
  typeName("mydb");
  QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);  // nothing selected: Copy disabled
  QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
  QTest::keyRelease(window, Qt::Key_Alt, Qt::NoModifier);
  ASSERT_TRUE(firstMenu()->isVisible());
  QTest::keyClick(firstMenu(), Qt::Key_Escape);
  EXPECT_FALSE(firstMenu()->isVisible());

  auto& name = chooser().control<ui::EditField>("nameinput");
  name.setFocus();
  name.SetSelection(0, 4);
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);  // Copy brought up to date first
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "mydb");
}
