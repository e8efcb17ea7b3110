// Push buttons, static texts, group boxes and radio buttons: captions shown literally, line
// breaks in captions, text that shrinks to fit its box, exclusive radio buttons.
#include <QFontMetrics>

#include "support/Fixture.h"
#include "ui/Choices.h"
#include "ui/PushButton.h"
#include "ui/StaticText.h"

namespace {

// The tests put controls into a window that is new for each test, then compare the caption the
// program gave with what Qt ends up holding: the escaped text, the font size, the geometry and the
// tool tip. Captions are set both through the constructor and later, since both paths must apply
// the same escaping and fitting.
class ControlsTest : public UiTest {
 protected:
  ui::Window window{"Controls", {511, 382}, ui::rgb(2177445), ui::Frame::Document};
};

}  // namespace

TEST_F(ControlsTest, CaptionsAreShownLiterally) {
  auto* button = new ui::PushButton(window, {"b", {0, 0, 150, 25}}, "Save & Go!");
  auto* group = new ui::GroupBox(window, {"g", {0, 30, 159, 58}}, "Select & type!");
  auto* radio = new ui::RadioButton(window, {"r", {0, 90, 126, 25}}, "Keys & text!");
  EXPECT_EQ(button->Caption(), "Save & Go!");
  // Qt reads a single "&" in such a text as the mark of a shortcut letter and does not draw it.
  // Doubled, it appears as one, so the text held by Qt differs from the caption reported to the
  // program.
  EXPECT_EQ(button->text(), "Save && Go!");  // no mnemonic
  EXPECT_EQ(group->title(), "Select && type!");
  EXPECT_EQ(radio->text(), "Keys && text!");
  button->SetCaption("Append record # 12");
  EXPECT_EQ(button->text(), "Append record # 12");
}

TEST_F(ControlsTest, StaticTextBreaksLinesAndShrinksOnlyWhenItWouldNotFit) {
  auto* roomy = new ui::StaticText(window, {"roomy", {0, 0, 300, 60}}, "Delete record # 12?\r"
                                   "It cannot be recovered!",
                                   {.looks = {.textSize = 15}, .multiLine = true});
  EXPECT_EQ(roomy->text(), "Delete record # 12?\nIt cannot be recovered!");
  EXPECT_EQ(roomy->font().pixelSize(), 15);

  auto* tight = new ui::StaticText(
      window, {"tight", {0, 0, 148, 95}},
      "You are about to RENAME the file named\rMyDatabase.rdb\rType the new name in the field "
      "below and click continue!",
      {.looks = {.textSize = 15}, .multiLine = true});
  EXPECT_LT(tight->font().pixelSize(), 15);
  // Measures the text afresh in the font that was chosen, wrapped at the box's width of 148. The
  // height of 10000 only gives the measurement room; the result is what the lines really take, and
  // that must be within 95.
  const QRect needed = QFontMetrics(tight->font())
                           .boundingRect(QRect(0, 0, 148, 10000),
                                         Qt::AlignLeft | Qt::TextWordWrap, tight->text());
  EXPECT_LE(needed.height(), 95);
}

TEST_F(ControlsTest, StaticTextStopsAtAReadableSizeAndTellsWhatDoesNotFitAsItsToolTip) {
  auto* panel = new ui::StaticText(window, {"panel", {74, 120, 148, 95}}, "",
                                   {.looks = {.textSize = 15},
                                    .multiLine = true,
                                    .roomToGrow = {8, 104, 299, 122}});
  // 14 characters times 150 make 2100, too many even for the larger box at the smallest size.
  const QString endless = QString("endless words ").repeated(150);
  panel->SetCaption(endless);
  // Shrinking stops at 11, the box takes on roomToGrow, and the whole text goes into the tool tip
  // because it still does not fit.
  EXPECT_EQ(panel->font().pixelSize(), 11);
  EXPECT_EQ(panel->geometry(), QRect(8, 104, 299, 122));
  EXPECT_EQ(panel->toolTip(), endless);
  panel->SetCaption("short");  // back in its box, as the layout has it
  EXPECT_EQ(panel->geometry(), QRect(74, 120, 148, 95));
  EXPECT_EQ(panel->font().pixelSize(), 15);
  EXPECT_EQ(panel->toolTip(), "");

  // With no roomToGrow the box keeps its place, and 8 must not be raised to the limit of 11 at
  // which shrinking stops.
  auto* small = new ui::StaticText(window, {"small", {0, 0, 60, 10}}, endless,
                                   {.looks = {.textSize = 8}, .multiLine = true});
  EXPECT_EQ(small->font().pixelSize(), 8);  // a layout's own small size stays
  EXPECT_EQ(small->geometry(), QRect(0, 0, 60, 10));
}

TEST_F(ControlsTest, RadioButtonsOfAWindowAreExclusive) {
  auto* urlradio = new ui::RadioButton(window, {"urlradio", {43, 236, 126, 25}}, "Search Keys!");
  auto* textradio = new ui::RadioButton(window, {"textradio", {43, 222, 124, 21}}, "Search Text!");
  EXPECT_FALSE(urlradio->Value() || textradio->Value());
  textradio->SetValue(true);
  // Choosing the second button clears the first; no group is set up here, sharing the window is
  // enough.
  urlradio->SetValue(true);
  EXPECT_TRUE(urlradio->Value());
  EXPECT_FALSE(textradio->Value());
}
