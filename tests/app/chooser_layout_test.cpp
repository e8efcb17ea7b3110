// The chooser's controls sit where its layout puts them, with their captions and help texts.
#include <QLineEdit>

#include "support/Fixture.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"
#include "ui/MenuBar.h"
#include "ui/PushButton.h"
#include "ui/StaticText.h"

namespace {

// Compares the chooser, as the started program builds it, with a table of expected values. One
// test walks the table and the content area's children side by side, so each row stands for both a
// control and its place in the creation order; the other checks colours, limits and window size,
// which the table doesn't hold. Both start the program afresh and stop at once when the window
// can't be found.
struct ControlLayout {
  const char* name;
  QRect geometry;
  const char* caption;  // nullptr where the control has none
  const char* help;
};

// Rows stand in creation order, and a later sibling is drawn over an earlier one: launchbox, the
// last, covers the box of mesagetxt, the first. Positions are relative to the content area.
// idlist1 starts at x 336, outside the 315 pixel wide window, yet it still needs its row.
const ControlLayout chooserLayout[] = {
    {"mesagetxt", {74, 120, 148, 95}, "Label:", ""},
    {"cancel", {66, 230, 80, 20}, "Cancel!", ""},
    {"reallydelete", {162, 230, 80, 20}, "Continue!", ""},
    {"idlist1", {336, 361, 58, 112}, nullptr, ""},
    {"new1", {81, 316, 70, 20}, "New!", "Click to create and name a new database!"},
    {"quit", {7, 316, 70, 20}, "Quit!", "Click to quit the application!"},
    {"StaticText1", {65, 341, 187, 25}, "Clipnest 1.0 \u00b7 made by the Clipnest developers", ""},
    {"name1", {157, 316, 70, 20}, "Rename!",
     "Click to begin to rename the selected file you will be given the chance to cancel!"},
    {"nameinput", {81, 276, 146, 25}, nullptr,
     "Use this box to type in the name of a new file or to rename an existing file! "},
    {"delete", {237, 316, 70, 20}, "Delete!",
     "Click to begin to delete the selected record. You will be given the chance to cancel!"},
    {"instruct", {84, 10, 162, 33}, "Doubleclick below to\ropen the database!", ""},
    {"launchbox", {44, 51, 226, 215}, nullptr,
     "This box will show the list of database files in the folder called \"Put data files "
     "here!\" Double click on the file to load it into the database. "},
};

// A control of another class yields an empty string, so a row that gives such a control a caption
// fails.
QString captionOf(QWidget& control) {
  if (auto* button = qobject_cast<ui::PushButton*>(&control)) return button->Caption();
  if (auto* text = qobject_cast<ui::StaticText*>(&control)) return text->Caption();
  return {};
}

}  // namespace

TEST_F(AppTest, ChooserControlsFollowTheLayoutInCreationOrder) {
  startProgram();
  ui::Window* chooser = window("Select Database!");
  ASSERT_NE(chooser, nullptr);
  const QObjectList children = chooser->content()->children();
  // Stops here on a mismatch, because the loop indexes the children by table row. A child added to
  // the content area needs a row at the same position.
  ASSERT_EQ(children.size(), int(std::size(chooserLayout)));
  for (size_t i = 0; i < std::size(chooserLayout); ++i) {
    const ControlLayout& expected = chooserLayout[i];
    SCOPED_TRACE(expected.name);
    auto& control = chooser->control<QWidget>(expected.name);
    EXPECT_EQ(children.at(int(i)), &control);  // creation order is drawing order
    EXPECT_EQ(control.geometry(), expected.geometry);
    EXPECT_EQ(control.toolTip(), QString(expected.help));
    if (expected.caption != nullptr) {
      EXPECT_EQ(captionOf(control), QString(expected.caption));
    }
  }
}

TEST_F(AppTest, ChooserPropertiesOfTheLayout) {
  startProgram();
  ui::Window* chooser = window("Select Database!");
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->content()->palette().color(QPalette::Window), QColor(33, 57, 165));
  EXPECT_EQ(chooser->control<ui::StaticText>("mesagetxt").palette().color(QPalette::WindowText),
            QColor(255, 41, 38));
  auto& name = chooser->control<ui::EditField>("nameinput");
  // This limit is what cuts a longer typed name, such as "Notes and more", to "Notes and ".
  EXPECT_EQ(qobject_cast<QLineEdit*>(name.editor())->maxLength(), 10);
  EXPECT_FALSE(name.ReadOnly());
  EXPECT_TRUE(chooser->control<ui::ListBox>("launchbox").isHeaderHidden());
  EXPECT_FALSE(chooser->control<ui::ListBox>("idlist1").isHeaderHidden());
  for (ui::PushButton* button : chooser->content()->findChildren<ui::PushButton*>())
    EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
  // The menu bar sits in the frame above the content area, which keeps the layout's size.
  ASSERT_NE(chooser->menuBar(), nullptr);
  EXPECT_EQ(chooser->content()->mapTo(chooser, QPoint(0, 0)),
            QPoint(0, chooser->menuBar()->height()));
  // The menu bar adds to the height only: with a bar 20 pixels high the window is 315 by 393.
  EXPECT_EQ(chooser->size(), QSize(315, 373 + chooser->menuBar()->height()));
}
