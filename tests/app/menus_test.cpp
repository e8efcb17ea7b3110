// The menu bar: its items, names and Ctrl shortcuts, and their enabling before a menu opens
// and before a shortcut is handled ("Undo" never enabled).
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "support/Fixture.h"
#include "ui/EditField.h"
#include "ui/MenuBar.h"

namespace {

// Each test gets its own chooser from the base fixture and reads the enabled states of the items
// in its menu bar. Those states are a snapshot from the last time a menu opened or a shortcut was
// handled, so a change of focus, selection or clipboard shows only after openMenus() or a key
// press. Two tests check through openMenus() and enabledItems(), while the shortcut test sends
// real keys to the field's editor and checks the text and clipboard they leave.
class MenusTest : public ChooserTest {
 protected:
  void SetUp() override {
    ChooserTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // next line could use a chooser that was never made.
    if (HasFatalFailure()) return;
    menus = chooser->menuBar();
    ASSERT_NE(menus, nullptr);
    activate(*chooser);
  }
  // Opens each menu, as a click on its title would; the items are brought up to date.
  void openMenus() {
    for (QAction* title : menus->actions()) {
      emit title->menu()->aboutToShow();
    }
  }
  QStringList enabledItems() const {
    QStringList names;
    // Names come out in this fixed order, which the expected lists must follow.
    for (const char* name : {"FileQuit", "EditUndo", "EditCut", "EditCopy", "EditPaste",
                             "EditSelectAll", "AppleAboutClipnest"})
      if (menus->item(name).isEnabled()) names << name;
    return names;
  }
  ui::MenuBar* menus = nullptr;
};

}  // namespace

TEST_F(MenusTest, MenusItemsNamesAndShortcuts) {
  QStringList layout;
  for (QAction* title : menus->actions()) {
    layout << title->text();
    for (QAction* item : title->menu()->actions())
      layout << (item->isSeparator() ? "-"
                                     : item->text() + "|" + item->objectName() + "|" +
                                           item->shortcut().toString());
  }
  EXPECT_EQ(layout, QStringList({"File", "Quit|FileQuit|Ctrl+Q", "Edit", "Undo|EditUndo|Ctrl+Z",
                                 "-", "Cut|EditCut|Ctrl+X", "Copy|EditCopy|Ctrl+C",
                                 "Paste|EditPaste|Ctrl+V", "Select All|EditSelectAll|Ctrl+A",
                                 "Help", "About Clipnest!|AppleAboutClipnest|"}));
  EXPECT_EQ(&menus->item("filequit"), &menus->item("FileQuit"));  // names ignore case
}

TEST_F(MenusTest, ChooserEnablesQuitAndAboutAndTheFocusedFieldItsEditItems) {
  // The clipboard is shared by the whole process, so text left by an earlier test could enable
  // Paste.
  QGuiApplication::clipboard()->clear();
  openMenus();
  EXPECT_EQ(enabledItems(), QStringList({"FileQuit", "AppleAboutClipnest"}));

  auto& name = chooser->control<ui::EditField>("nameinput");
  name.setFocus();
  name.SetText("mydb");
  // Selects "my", which is enough for Cut and Copy; Select All stays disabled although the field
  // holds text.
  name.SetSelection(0, 2);
  openMenus();
  EXPECT_EQ(enabledItems(), QStringList({"FileQuit", "EditCut", "EditCopy", "AppleAboutClipnest"}));

  QGuiApplication::clipboard()->setText("pasted");
  openMenus();
  EXPECT_EQ(enabledItems(),
            QStringList({"FileQuit", "EditCut", "EditCopy", "EditPaste", "AppleAboutClipnest"}));
}

TEST_F(MenusTest, ShortcutsGoThroughTheMenuItemsBroughtUpToDateFirst) {
  auto& name = chooser->control<ui::EditField>("nameinput");
  name.setFocus();
  openMenus();  // leaves Cut and Copy disabled: nothing is selected yet
  QTest::keyClicks(name.editor(), "mydb");
  name.SetSelection(0, 4);
  // Emptied so that "mydb" can only get there through Ctrl+C.
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(name.editor(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "mydb");

  // Cut also leaves "mydb" on the clipboard, which the Ctrl+V below depends on.
  QTest::keyClick(name.editor(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(name.Text(), "");
  QTest::keyClick(name.editor(), Qt::Key_Z, Qt::ControlModifier);  // Undo stays disabled
  EXPECT_EQ(name.Text(), "");
  EXPECT_FALSE(menus->item("EditUndo").isEnabled());
  QTest::keyClick(name.editor(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(name.Text(), "mydb");
  QTest::keyClick(name.editor(), Qt::Key_A, Qt::ControlModifier);  // Select All: disabled here
  EXPECT_EQ(name.SelLength(), 0);
}
