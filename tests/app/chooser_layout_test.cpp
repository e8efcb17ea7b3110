// The chooser's controls sit where its layout puts them, with their captions and help texts.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <vector>

#include "support/Fixture.h"
#include "support/Layout.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"
#include "ui/MenuBar.h"
#include "ui/PushButton.h"
#include "ui/StaticText.h"

namespace {

const ControlLayout chooserLayout[] = {
    {"mesagetxt", {74, 120, 148, 95}, "Label:", 0, ""},
    {"cancel", {66, 230, 80, 20}, "Cancel!", 0, ""},
    {"reallydelete", {162, 230, 80, 20}, "Continue!", 0, ""},
    {"idlist1", {336, 361, 58, 112}, nullptr, 0, ""},
    {"new1", {81, 316, 70, 20}, "New!", 0, "Click to create and name a new database!"},
    {"quit", {7, 316, 70, 20}, "Quit!", 0, "Click to quit the application!"},
    {"StaticText1", {65, 341, 187, 25}, "Clipnest 1.0 \u00b7 made by the Clipnest developers", 0, ""},
    {"name1", {157, 316, 70, 20}, "Rename!", 0,
     "Click to begin to rename the selected file you will be given the chance to cancel!"},
    {"nameinput", {81, 276, 146, 25}, nullptr, 0,
     "Use this box to type in the name of a new file or to rename an existing file! "},
    {"delete", {237, 316, 70, 20}, "Delete!", 0,
     "Click to begin to delete the selected record. You will be given the chance to cancel!"},
    {"instruct", {84, 10, 162, 33}, "Doubleclick below to\ropen the database!", 0, ""},
    {"launchbox", {44, 51, 226, 215}, nullptr, 0,
     "This box will show the list of database files in the folder called \"Put data files "
     "here!\" Double click on the file to load it into the database. "},
};

}  // namespace

TEST_F(AppTest, ChooserControlsFollowTheLayoutInCreationOrder) {
  startProgram();
  ui::Window* chooser = window("Select Database!");
  ASSERT_NE(chooser, nullptr);
  expectLayout(*chooser, chooserLayout);
}

TEST_F(AppTest, ChooserPropertiesOfTheLayout) {
  startProgram();
  ui::Window* chooser = window("Select Database!");
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->content()->palette().color(QPalette::Window), QColor(33, 57, 165));
  EXPECT_EQ(chooser->control<ui::StaticText>("mesagetxt").palette().color(QPalette::WindowText),
            QColor(255, 41, 38));
  auto& name = chooser->control<ui::EditField>("nameinput");
  QGuiApplication::clipboard()->setText(QString::fromUtf8("\xf0\x9f\x90\xa6").repeated(11));
  qobject_cast<QLineEdit*>(name.editor())->paste();
  EXPECT_EQ(name.Text(), QString::fromUtf8("\xf0\x9f\x90\xa6").repeated(10));
  EXPECT_FALSE(name.ReadOnly());
  EXPECT_TRUE(chooser->control<ui::ListBox>("launchbox").isHeaderHidden());
  EXPECT_FALSE(chooser->control<ui::ListBox>("idlist1").isHeaderHidden());
  for (ui::PushButton* button : chooser->content()->findChildren<ui::PushButton*>())
    EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
  // The menu bar sits in the frame above the content area, which keeps the layout's size.
  ASSERT_NE(chooser->menuBar(), nullptr);
  EXPECT_EQ(chooser->content()->mapTo(chooser, QPoint(0, 0)),
            QPoint(0, chooser->menuBar()->height()));
  EXPECT_EQ(chooser->size(), QSize(315, 373 + chooser->menuBar()->height()));
}

namespace {

// The columns of a line of text's ink: pixels unlike the background.
struct InkSpan {
  int first = -1;
  int last = -1;
};

// The ink of each line of a caption drawn on its background at a device pixel ratio: one
// span per band of rows with ink, bands parted by rows without.
std::vector<InkSpan> inkLines(ui::StaticText& text, QColor background, qreal scale) {
  QImage image(text.size() * scale, QImage::Format_RGB32);
  image.setDevicePixelRatio(scale);
  image.fill(background);
  text.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  std::vector<InkSpan> lines;
  bool inLine = false;
  for (int y = 0; y < image.height(); ++y) {
    InkSpan row;
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y) == background) continue;
      if (row.first < 0) row.first = x;
      row.last = x;
    }
    if (row.first < 0) {
      inLine = false;
      continue;
    }
    if (!inLine) lines.push_back(row);
    inLine = true;
    lines.back().first = std::min(lines.back().first, row.first);
    lines.back().last = std::max(lines.back().last, row.last);
  }
  return lines;
}

}  // namespace

TEST_F(AppTest, CentredNoticesAreCentredAtEveryScale) {
  startProgram();
  ui::Window* chooser = window("Select Database!");
  ASSERT_NE(chooser, nullptr);
  ui::Window& about = app->newAboutWindow();
  const QColor background(33, 57, 165);
  for (ui::Window* shown : {chooser, &about}) {
    auto& notice = shown->control<ui::StaticText>("StaticText1");
    for (const qreal scale : {1.0, 2.0}) {
      SCOPED_TRACE(shown->windowTitle().toStdString() + " at " + std::to_string(scale));
      const std::vector<InkSpan> lines = inkLines(notice, background, scale);
      ASSERT_FALSE(lines.empty());
      const int width = int(notice.width() * scale);
      for (const InkSpan& line : lines) {
        const int left = line.first, right = width - 1 - line.last;
        EXPECT_LE(std::abs(left - right), int(3 * scale)) << "ink from " << left << " to " << line.last;
      }
    }
  }
}
