// Edit fields: CR LF reporting, selections in reported positions, the length limit on what
// the user types or pastes, and what the Edit menu may do.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>

#include "support/Fixture.h"
#include "ui/EditField.h"

namespace {

class EditFieldTest : public UiTest {
 protected:
  ui::EditField& field(const ui::EditFieldOptions& options) {
    auto* made = new ui::EditField(window, {"field", {10, 10, 300, 120}}, options);
    window.show();
    return *made;
  }
  ui::Window window{"Fields", {400, 300}, Qt::white, ui::Frame::Document};
};

}  // namespace

TEST_F(EditFieldTest, ReportsCrLfAndShowsEveryLineEndAsABreak) {
  ui::EditField& page = field({.multiLine = true});
  page.SetText("one\ntwo\r\nthree\rfour");
  EXPECT_EQ(qobject_cast<QPlainTextEdit*>(page.editor())->toPlainText(), "one\ntwo\nthree\nfour");
  EXPECT_EQ(page.Text(), "one\r\ntwo\r\nthree\r\nfour");
  page.SetText(page.Text());  // what a handler reads it can set again unchanged
  EXPECT_EQ(page.Text(), "one\r\ntwo\r\nthree\r\nfour");
}

TEST_F(EditFieldTest, SelectionCountsInReportedText) {
  ui::EditField& page = field({.multiLine = true});
  page.SetText("ab\ncd");
  page.SetSelection(0, int(page.Text().size()));
  EXPECT_EQ(page.SelStart(), 0);
  EXPECT_EQ(page.SelLength(), 6);
  EXPECT_EQ(page.SelText(), "ab\r\ncd");
  page.SetSelection(4, 1);
  EXPECT_EQ(page.SelText(), "c");
  EXPECT_EQ(page.SelStart(), 4);
}

TEST_F(EditFieldTest, LimitStopsTypingAndCutsPastesButNotTheProgramsText) {
  ui::EditField& page = field({.multiLine = true, .limitText = 8});
  page.setFocus();
  QTest::keyClicks(page.editor(), "abc");
  QTest::keyClick(page.editor(), Qt::Key_Return);  // a break counts two: 5 so far
  QTest::keyClicks(page.editor(), "defgh");
  EXPECT_EQ(page.Text(), "abc\r\ndef");

  page.SetText("");
  QGuiApplication::clipboard()->setText("12\n34\n56");
  qobject_cast<QPlainTextEdit*>(page.editor())->paste();
  EXPECT_EQ(page.Text(), "12\r\n34\r\n");

  // A character outside the basic plane counts one, whether pasted or typed.
  const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80");
  page.SetText("");
  QGuiApplication::clipboard()->setText(emoji.repeated(10));
  qobject_cast<QPlainTextEdit*>(page.editor())->paste();
  EXPECT_EQ(page.Text(), emoji.repeated(8));
  QKeyEvent typedEmoji(QEvent::KeyPress, 0, Qt::NoModifier, emoji);
  QApplication::sendEvent(page.editor(), &typedEmoji);
  EXPECT_EQ(page.Text(), emoji.repeated(8));

  const QString longer = "a text of more than eight characters";
  page.SetText(longer);
  EXPECT_EQ(page.Text(), longer);
  QTest::keyClicks(page.editor(), "x");
  EXPECT_EQ(page.Text(), longer);
}

TEST_F(EditFieldTest, SingleLineLimitAndTheEditMenusChoices) {
  ui::EditField& name = field({.limitText = 10});
  activate(window);
  name.setFocus();
  QTest::keyClicks(name.editor(), "abcdefghijkl");
  EXPECT_EQ(name.Text(), "abcdefghij");
  EXPECT_FALSE(name.CanCut());
  name.SetSelection(2, 3);
  EXPECT_EQ(name.SelText(), "cde");
  EXPECT_TRUE(name.CanCut() && name.CanCopy());
  name.Cut();
  EXPECT_EQ(name.Text(), "abfghij");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "cde");
  EXPECT_TRUE(name.CanPaste());
  EXPECT_EQ(ui::EditField::focused(), &name);

  ui::EditField& address = field({.readOnly = true});
  address.SetText("https://clipnest.example.org/");
  address.SetSelection(0, 5);
  EXPECT_TRUE(address.CanCopy());
  EXPECT_FALSE(address.CanCut());
  EXPECT_FALSE(address.CanPaste());
  address.Paste();  // what a menu item or its key does anyway
  address.Cut();
  EXPECT_EQ(address.Text(), "https://clipnest.example.org/");
}
