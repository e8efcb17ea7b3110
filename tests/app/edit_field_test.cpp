// Edit fields: CR LF reporting, selections in reported positions, every other character kept
// as it was put there, the length limit on what the user types or pastes, and what the Edit
// menu may do.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "support/Fixture.h"
#include "support/TouchyCharacters.h"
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

TEST_F(EditFieldTest, SingleLineLimitCountsCharactersNotUnits) {
  const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80");
  struct Case {
    const char* what;
    QString before;
    int cursor;
    QString pasted;
    QString after;
  };
  const Case cases[] = {
      {"eleven emoji", "", 0, emoji.repeated(11), emoji.repeated(10)},
      {"into the middle", "abcd", 2, emoji.repeated(9), "ab" + emoji.repeated(6) + "cd"},
      {"letters after emoji", emoji.repeated(7), 7 * 2, "xyzw", emoji.repeated(7) + "xyz"},
      {"into a full field", "abcdefghij", 3, emoji, "abcdefghij"},
  };
  ui::EditField& name = field({.limitText = 10});
  activate(window);
  name.setFocus();
  auto* line = qobject_cast<QLineEdit*>(name.editor());
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    name.SetText(test.before);
    line->setCursorPosition(test.cursor);
    QGuiApplication::clipboard()->setText(test.pasted);
    line->paste();
    EXPECT_EQ(name.Text(), test.after);
  }
  name.SetText(emoji.repeated(9));
  QKeyEvent typedEmoji(QEvent::KeyPress, 0, Qt::NoModifier, emoji);
  QApplication::sendEvent(line, &typedEmoji);
  QApplication::sendEvent(line, &typedEmoji);
  EXPECT_EQ(name.Text(), emoji.repeated(10));
  const QString longer = "a name of more than ten characters";
  name.SetText(longer);  // the program's text is never cut, and typing adds nothing to it
  QTest::keyClicks(line, "x");
  EXPECT_EQ(name.Text(), longer);
}


TEST_F(EditFieldTest, KeepsEveryCharacterSetPastedTypedOrCopied) {
  ui::EditField& page = field({.multiLine = true, .limitText = 100});
  activate(window);
  page.setFocus();
  for (const TouchyText& touchy : touchyTexts()) {
    SCOPED_TRACE(touchy.what);
    const QString text = "one\n" + touchy.text + "\ntwo";
    const QString reported = "one\r\n" + touchy.text + "\r\ntwo";
    page.SetText(text);
    EXPECT_EQ(page.Text(), reported);

    page.SetText("");
    QGuiApplication::clipboard()->setText(text);
    page.Paste();
    EXPECT_EQ(page.Text(), reported);
    page.Paste();  // and once more after the first: nothing carries over from it
    EXPECT_EQ(page.Text(), reported + reported);

    page.SetText("");
    typeCharacters(page.editor(), touchy.text);
    EXPECT_EQ(page.Text(), touchy.text);

    page.SetText(text);
    page.SetSelection(0, int(reported.size()));
    EXPECT_EQ(page.SelText(), page.Text());
    EXPECT_EQ(page.SelLength(), int(reported.size()));
    page.SetSelection(5, int(touchy.text.size()));  // after "one" and its line break
    EXPECT_EQ(page.SelText(), touchy.text);
    page.Copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), touchy.text);
  }
}

TEST_F(EditFieldTest, EveryCharacterOfTheBasicPlaneSurvivesSettingAndPasting) {
  QString text;
  for (char32_t c = 0; c <= 0xffff; ++c) {
    if (c == '\r' || c == '\n' || QChar::isSurrogate(c)) continue;
    text += QChar(char16_t(c));
    if (c % 64 == 63) text += QLatin1Char('\n');  // short lines lay out quickly
  }
  text += QString::fromUtf8("\U0001F600\U0010FFFD");
  const QString reported = QString(text).replace("\n", "\r\n");
  ui::EditField& page = field({.multiLine = true});
  page.SetText(text);
  EXPECT_TRUE(page.Text() == reported);
  page.SetText("");
  QGuiApplication::clipboard()->setText(text);
  page.Paste();
  EXPECT_TRUE(page.Text() == reported);
}

TEST_F(EditFieldTest, StandInsOfLineBreakCharactersEditLikeCharacters) {
  ui::EditField& page = field({.multiLine = true});
  activate(window);
  page.setFocus();
  page.SetText(QString::fromUtf8("a\u2029"));
  page.SetSelection(3, 0);
  // A line separator typed after a paragraph separator stays one.
  typeCharacters(page.editor(), QString::fromUtf8("\u2028b"));
  EXPECT_EQ(page.Text(), QString::fromUtf8("a\u2029\u2028b"));
  QTest::keyClick(page.editor(), Qt::Key_Backspace);
  QTest::keyClick(page.editor(), Qt::Key_Backspace);
  EXPECT_EQ(page.Text(), QString::fromUtf8("a\u2029"));
  QTest::keyClick(page.editor(), Qt::Key_Return, Qt::ShiftModifier);  // the field's own break
  QTest::keyClicks(page.editor(), "c");
  EXPECT_EQ(page.Text(), QString::fromUtf8("a\u2029\r\nc"));
  // Removing a line break from its start to the next line keeps the character before it.
  page.SetText(QString::fromUtf8("x\u2029yy\nzz"));
  page.SetSelection(2, 5);  // "yy", the break, "z"
  QTest::keyClick(page.editor(), Qt::Key_Delete);
  EXPECT_EQ(page.Text(), QString::fromUtf8("x\u2029z"));
}

TEST_F(EditFieldTest, SingleLineFieldReportsItsTextAsItStands) {
  ui::EditField& keywords = field({});
  const QString pasted = QString::fromUtf8("a\r\nb\nc\u2029d\u00a0e");
  keywords.SetText(pasted);
  EXPECT_EQ(keywords.Text(), pasted);
  keywords.SetSelection(1, 3);
  EXPECT_EQ(keywords.SelText(), "\r\nb");
  EXPECT_EQ(keywords.SelStart(), 1);
  EXPECT_EQ(keywords.SelLength(), 3);
}
