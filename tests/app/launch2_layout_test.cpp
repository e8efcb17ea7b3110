// The record window as it opens: every control where its layout puts it, with its caption,
// help text and looks, in creation order; the opening state; the window's menus.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWindow>
#include <cmath>

#include "support/Layout.h"
#include "support/RecordWindow.h"
#include "ui/Choices.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"
#include "ui/MenuBar.h"
#include "ui/StaticText.h"

namespace {

// Order matters, because a later sibling is painted over an earlier one. The page comes last and,
// at 228 pixels high, covers the search list of 162 pixels at the same corner as well as both
// explaining texts. The radio buttons are siblings of the group box, not its children, so they
// must follow it to be seen inside its frame.
const ControlLayout recordWindowLayout[] = {
    {"explain2", {190, 201, 198, 38}, "test", 15, ""},
    {"explaintext", {191, 202, 198, 38}, "test", 15, ""},
    {"radiogroup", {25, 206, 159, 58}, nullptr, 12, ""},
    {"urlradio", {43, 236, 126, 25}, nullptr, 12, ""},
    {"textradio", {43, 222, 124, 21}, nullptr, 12, ""},
    {"savrec", {185, 311, 150, 25}, "Save Record!", 12,
     "Click this button to save the current record. It will be given a new record number. The "
     "date and time of the save will be added to the record. Records over 7,500 characters in "
     "length will be split!"},
    {"export", {385, 4, 110, 25}, "Export Record!", 12,
     "Click this button to save the text in the main edit window below as a text file. Most "
     "word processors will allow you to view this file if you import it. The name of the file "
     "will be the words in the keyword field below the main edit window."},
    {"delrec", {346, 341, 150, 25}, "Delete Current Record!", 11,
     "Click this button to begin the process of deleting the current record. You will be given "
     "the chance to cancel."},
    {"idfield", {434, 36, 60, 25}, nullptr, 12, "This box displays the current record number!"},
    {"searchtext", {26, 311, 150, 25}, "Search Text!", 12,
     "Click this button to begin the search process. You will have your choice of full text or "
     "keyword searches!"},
    {"updaterecord", {185, 341, 150, 25}, "Update Record!", 12,
     "Click this button to save changes to the current record. The record will remain on the "
     "same number unless its length exceeds 7,500 characters. In that case the record will be "
     "split and assigned new numbers!"},
    {"idlist2", {434, 68, 58, 227}, nullptr, 12,
     "This box lists all record numbers. Any record may be opened by double clicking on it. "
     "Clicking the header will re-sort the list! Selecting a record will change the number on "
     "the \"Append\" button. That will select the record number to \"Append\"!"},
    {"launch", {147, 4, 110, 25}, "Load File!", 12,
     "Click this button to load a text file into the edit window below. Most word processors "
     "will create a text file if you choose that option when you save the file! The name of "
     "the saved file will appear in the keyword field below the main edit window!"},
    {"backup", {26, 340, 150, 25}, "Backup Database!", 12,
     "Click this button to create a copy of the current database. The name assigned will "
     "represent the first two characters of the database name, plus the last two digits of the "
     "current year, plus the hour (in military time) the minute and the second."},
    {"append", {267, 4, 110, 25}, "Append File!", 12,
     "Click this button to add a text file onto an existing record displayed in the edit "
     "window below. The keyword field below the main edit window remains unchanged!"},
    {"newdb", {25, 4, 110, 25}, "New DB", 12,
     "Click this button to close the current database! You will be taken to the window that "
     "will allow you to open another database!"},
    {"urlfield", {26, 270, 370, 25}, nullptr, 12,
     "This is where you put keywords you wish to save with a record. The choice of these words "
     "can help you when you search for the record! This is also where you will enter search "
     "words!"},
    {"reallydelete", {298, 243, 90, 22}, "Continue!", 12, ""},
    {"cancel", {190, 243, 90, 22}, "Cancel!", 12, ""},
    {"idlist", {26, 36, 370, 162}, nullptr, 10, ""},
    {"appendrec", {346, 311, 150, 25}, "Append record # 0", 11,
     "Click this button to add the record number listed to the text in the main edit window!"},
    {"page", {26, 36, 370, 228}, nullptr, 12,
     "This is the main edit window. Records and files will open in this window and may then be "
     "edited, updated, or resaved!"},
};

class RecordWindowOpenTest : public RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so it has to be asked
    // about here before a window is opened on a half-prepared fixture.
    if (!HasFatalFailure()) openWindow(numberedRows(3));
  }
};

}  // namespace

TEST_F(RecordWindowOpenTest, ControlsFollowTheLayoutInCreationOrder) {
  expectLayout(*recordWindow, recordWindowLayout);
  EXPECT_EQ(recordWindow->control<QGroupBox>("radiogroup").title(), "Select search type!");
  EXPECT_EQ(recordWindow->control<ui::RadioButton>("urlradio").text(), "Search Keys!");
  EXPECT_EQ(recordWindow->control<ui::RadioButton>("textradio").text(), "Search Text!");
}

TEST_F(RecordWindowOpenTest, LooksOfTheWindowAndItsControls) {
  EXPECT_EQ(recordWindow->content()->size(), QSize(511, 382));
  EXPECT_EQ(recordWindow->content()->palette().color(QPalette::Window), QColor(33, 57, 165));
  // The red text lies one pixel to the right of and below the black one and is created after it,
  // so the black one shows as its shadow. The two colours must not be swapped.
  EXPECT_EQ(recordWindow->control<ui::StaticText>("explaintext").palette().color(
                QPalette::WindowText),
            QColor(255, 41, 38));
  EXPECT_EQ(recordWindow->control<ui::StaticText>("explain2").palette().color(
                QPalette::WindowText),
            QColor(0, 0, 0));
  EXPECT_TRUE(field("idfield").ReadOnly());
  EXPECT_FALSE(field("urlfield").ReadOnly());
  // qobject_cast yields null for any other class, so these two lines prove that the page edits in
  // several lines and the keyword field in one.
  EXPECT_NE(qobject_cast<QPlainTextEdit*>(field("page").editor()), nullptr);
  EXPECT_NE(qobject_cast<QLineEdit*>(field("urlfield").editor()), nullptr);
  ui::ListBox& found = list("idlist");
  EXPECT_EQ(found.ColumnCount(), 5);
  EXPECT_FALSE(found.isHeaderHidden());
  const int widths[] = {1, 85, 35, 150};  // the last column reaches the list's right edge
  // The four fixed widths add up to 271 of the list's 370 pixels. The fifth depends on what is
  // left over, so the loop stops before it.
  for (int column = 0; column < 4; ++column) EXPECT_EQ(found.columnWidth(column), widths[column]);
  QStringList headings;
  for (int column = 0; column < 5; ++column) headings << found.Heading(column);
  EXPECT_EQ(headings, QStringList({"", "DATE", "REC#", "TEXT", "KEY"}));
  EXPECT_EQ(list("idlist2").Heading(0), "REC#");
  EXPECT_EQ(list("idlist2").ColumnCount(), 1);
  // Centred horizontally on the screen, in its upper part.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect frame = recordWindow->frameGeometry();
  // QRect::center() rounds to whole pixels, so a window centred by halving the space left over may
  // be one pixel off.
  EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
  // The gap above the frame must be smaller than the gap below it.
  EXPECT_LT(frame.top() - screen.top(), screen.bottom() - frame.bottom());
}

namespace {

// The contrast of two colours as the guidelines for readable text count it (1 to 21).
double contrast(const QColor& a, const QColor& b) {
  // Each channel is made linear before it is weighted. The weights add up to 1, so black has
  // luminance 0 and white 1.
  const auto luminance = [](const QColor& c) {
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  // Sorting the two first makes the result the same whichever colour is passed first, and never
  // below 1.
  const double lighter = std::max(luminance(a), luminance(b));
  const double darker = std::min(luminance(a), luminance(b));
  // White on black gives 1.05 / 0.05 = 21 and two equal colours give 1. The added 0.05 also keeps
  // black from causing a division by zero.
  return (lighter + 0.05) / (darker + 0.05);
}

}  // namespace

TEST_F(RecordWindowOpenTest, SearchTypeCaptionsAreReadableOnTheDarkBlue) {
  // The background comes from the content widget, on which these controls are drawn. Its blue has
  // a luminance of about 0.06, so white text would reach a contrast of about 9.6 and black text
  // only about 2.2, well under the limit of 4.5.
  const QColor background = recordWindow->content()->palette().color(QPalette::Window);
  for (const char* name : {"radiogroup", "textradio", "urlradio"}) {
    const QWidget& control = recordWindow->control<QWidget>(name);
    EXPECT_GE(contrast(control.palette().color(QPalette::WindowText), background), 4.5) << name;
  }
}

TEST_F(RecordWindowOpenTest, OpeningState) {
  EXPECT_EQ(recordWindow->windowTitle(), "Clipnest! Notes.rdb");
  EXPECT_EQ(caption("appendrec"), "Append record # 0");
  EXPECT_EQ(field("idfield").Text(), "");
  EXPECT_EQ(field("page").Text(), "");
  EXPECT_EQ(field("urlfield").Text(), "");
  // No record is shown yet, so there is nothing to delete.
  EXPECT_FALSE(isEnabled("delrec"));
  for (const char* hidden : {"idlist", "textradio", "urlradio", "radiogroup", "reallydelete",
                             "cancel", "explaintext", "explain2"})
    EXPECT_FALSE(isShown(hidden)) << hidden;
  for (const char* enabled : {"searchtext", "savrec", "updaterecord", "append", "export",
                              "launch", "appendrec", "idlist2", "backup", "newdb"})
    EXPECT_TRUE(isEnabled(enabled)) << enabled;
  // The choice is already made while the button is still hidden, so a search type is set when the
  // panel first appears.
  EXPECT_TRUE(recordWindow->control<ui::RadioButton>("textradio").Value());
  // hasFocus() can only be true in the active window, and a test run may not get its window
  // activated; the second half lets the check pass then.
  EXPECT_TRUE(field("page").editor()->hasFocus() || !recordWindow->isActiveWindow());
  const ui::ListBox& numbers = list("idlist2");
  // The heading "id" is an ordinary row at index 0, told apart only by its bold cell. Record n
  // therefore stands at row n in this list, which the paste test relies on.
  EXPECT_EQ(listed(numbers), QStringList({"id", "1", "2", "3"}));
  EXPECT_TRUE(numbers.CellBold(0, 0));
  EXPECT_FALSE(numbers.CellBold(1, 0));
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(RecordWindowOpenTest, MenusEnableQuitCopyPasteSelectAllAndAbout) {
  ui::MenuBar& menus = *recordWindow->menuBar();
  // Sends the signal that opening each menu would send, so that the states read below are those of
  // a menu about to be seen.
  for (QAction* title : menus.actions()) emit title->menu()->aboutToShow();
  // Gathering the names lets a failure print the whole set at once. Their order is that of the
  // loop, not of the menus.
  QStringList enabled;
  for (const char* name : {"FileQuit", "EditUndo", "EditCut", "EditCopy", "EditPaste",
                           "EditSelectAll", "AppleAboutClipnest"})
    if (menus.item(name).isEnabled()) enabled << name;
  EXPECT_EQ(enabled, QStringList({"FileQuit", "EditCopy", "EditPaste", "EditSelectAll",
                                  "AppleAboutClipnest"}));
}

TEST_F(RecordWindowOpenTest, SelectAllSelectsThePageWhileTheKeywordFieldHasTheFocus) {
  // A field can only take the focus in an active window.
  activate(*recordWindow);
  setPage("first line\r\nsecond line");
  field("urlfield").SetText("keys");
  field("urlfield").setFocus();
  // Without the focus in the keyword field, the page would be selected in the ordinary way and the
  // test would prove nothing.
  ASSERT_TRUE(field("urlfield").editor()->hasFocus());
  recordWindow->menuBar()->item("EditSelectAll").trigger();
  EXPECT_EQ(field("page").SelStart(), 0);
  EXPECT_EQ(field("page").SelLength(), int(field("page").Text().size()));
  // The line end comes back as CR LF, so the selection counts 10 + 2 + 11 = 23 characters.
  EXPECT_EQ(field("page").SelText(), "first line\r\nsecond line");
  EXPECT_EQ(field("urlfield").SelLength(), 0);
}

// Paste stays enabled while the read-only record number has the focus (as it does in the
// search and delete states); it must not change the number the commands act on.
TEST_F(RecordWindowOpenTest, PasteLeavesTheRecordNumberAsItIs) {
  activate(*recordWindow);
  doubleClickRow("idlist2", 3);
  QGuiApplication::clipboard()->setText("2");
  field("idfield").setFocus();
  // Selects the single digit, so a paste that got through would turn the 3 into a 2.
  field("idfield").SetSelection(0, 1);
  recordWindow->menuBar()->item("EditPaste").trigger();
  EXPECT_EQ(field("idfield").Text(), "3");
  click("delrec");
  EXPECT_EQ(caption("explaintext"), "Delete record # 3?\rIt cannot be recovered!");
  click("reallydelete");
  // Record 3 is gone and record 2 is still there, so the delete acted on the number that was shown
  // before the paste.
  EXPECT_EQ(listed(list("idlist2")), QStringList({"id", "1", "2"}));
}

TEST_F(RecordWindowTest, TitleShowsTheDatabaseNameAsItIs) {
  databaseName = "a[*]b.rdb";
  openWindow();
  // The native window must exist before its title can be read.
  ASSERT_NE(recordWindow->windowHandle(), nullptr);
  // Qt treats "[*]" in a window title as the place for its modified mark and removes it unless it
  // is escaped. windowTitle() returns the text before that step, so the title is read from the
  // QWindow.
  EXPECT_EQ(recordWindow->windowHandle()->title(), "Clipnest! a[*]b.rdb");
}

TEST_F(RecordWindowOpenTest, AboutOpensANewAboutWindowEachTime) {
  recordWindow->menuBar()->item("AppleAboutClipnest").trigger();
  recordWindow->menuBar()->item("AppleAboutClipnest").trigger();
  int abouts = 0;
  for (ui::Window* open : ui::Window::openWindows())
    if (open->windowTitle() == "About Clipnest!") ++abouts;
  // An About window that was reused would leave the count at one.
  EXPECT_EQ(abouts, 2);
}
