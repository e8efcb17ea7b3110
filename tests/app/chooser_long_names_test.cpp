// A long file name is read whole in the chooser: the confirmation panel wraps it, inside the
// name where it has no blank, at a readable size, in the room between the shortened list and
// the buttons; a list row that shortens it shows the whole name as its tool tip.
#include <QCoreApplication>
#include <QHelpEvent>
#include <QTextLayout>
#include <QToolTip>

#include "support/Chooser.h"
#include "support/Folders.h"
#include "ui/ListBox.h"
#include "ui/PushButton.h"
#include "ui/StaticText.h"

namespace {

// The height the label's text needs at its font and width, wrapped as a person writes
// (at blanks, inside a word longer than a line), and whether no line is wider than the label.
bool textFitsTheLabel(const ui::StaticText& label) {
  qreal height = 0;
  bool narrowEnough = true;
  for (const QString& paragraph : label.text().split('\n')) {
    QTextLayout layout(paragraph, label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLeadingIncluded(true);
      line.setLineWidth(label.width());
      height += line.height();
      narrowEnough = narrowEnough && line.naturalTextWidth() <= label.width();
    }
    layout.endLayout();
  }
  return narrowEnough && height <= label.height();
}

// The tool tip shown over a row of a list.
QString toolTipOver(ui::ListBox& list, int row) {
  const QPoint at = list.RowRect(row).center();
  QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(list.viewport(), &help);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

}  // namespace

TEST_F(ChooserCommandTest, ThePanelShowsALongNameWholeAndReadable) {
  const QString names[] = {"notes.rdb", QString(120, 'W') + ".rdb",
                           "A rather long name with blanks in it that goes on and on.rdb"};
  for (const QString& name : names) writeFile(dataPath(name), "");
  start();
  const auto& list = chooser().control<ui::ListBox>("launchbox");
  const auto& buttons = chooser().control<ui::PushButton>("cancel");
  for (const QString& name : names) {
    for (const char* command : {"name1", "delete"}) {
      SCOPED_TRACE((name.left(12) + " " + command).toStdString());
      select(name);
      click(command);
      const auto& panel = chooser().control<ui::StaticText>("mesagetxt");
      EXPECT_TRUE(panel.Caption().contains(name));
      EXPECT_GE(panel.font().pixelSize(), 11);
      EXPECT_TRUE(textFitsTheLabel(panel));
      EXPECT_GT(panel.y(), list.geometry().bottom());  // clear of the shortened list
      EXPECT_LT(panel.geometry().bottom(), buttons.y());  // and of the buttons
      EXPECT_TRUE(chooser().content()->rect().contains(panel.geometry()));
      click("cancel");
    }
  }
  select("notes.rdb");
  click("delete");  // a short name keeps the layout's box and size
  EXPECT_EQ(chooser().control<ui::StaticText>("mesagetxt").geometry(), QRect(74, 120, 148, 95));
  EXPECT_EQ(chooser().control<ui::StaticText>("mesagetxt").font().pixelSize(), 15);
}

TEST_F(ChooserCommandTest, AShortenedRowShowsTheWholeNameAsItsToolTip) {
  const QString longName = "A rather long name with blanks in it that goes on and on.rdb";
  writeFile(dataPath(longName), "");
  writeFile(dataPath("notes.rdb"), "");
  start();
  QCoreApplication::processEvents();  // the rows reach the view
  auto& list = chooser().control<ui::ListBox>("launchbox");
  const int longRow = listed().indexOf(longName);
  EXPECT_EQ(toolTipOver(list, longRow), longName);
  EXPECT_NE(toolTipOver(list, 1 - longRow), "notes.rdb");  // shown whole: the list's own help
}
