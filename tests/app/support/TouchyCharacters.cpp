// The table of touchy characters and typing them.
#include "support/TouchyCharacters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// Keeps the texts in one table, built on the first call and valid until the program ends, and
// types such texts into an editor. The key events are made by hand, with key code 0 and the
// character as their text, so no character needs a key of its own.
const std::vector<TouchyText>& touchyTexts() {
  static const std::vector<TouchyText> texts = {
      {"no-break space", QString::fromUtf8("x\u00a0y")},
      {"narrow no-break space", QString::fromUtf8("a\u202fb")},
      {"line separator", QString::fromUtf8("a\u2028b")},
      {"paragraph separator", QString::fromUtf8("a\u2029b")},
      {"frame marks", QString::fromUtf8("a\ufdd0b\ufdd1c")},
      {"byte order mark inside", QString::fromUtf8("a\ufeffb")},
      {"emoji joined by zero-width joiners", QString::fromUtf8("a\U0001F469\u200d\U0001F4BBb")},
      {"combining marks", QString::fromUtf8("e\u0301a\u0308\u0323")},
      {"right-to-left text and marks",
       QString::fromUtf8("a\u200f\u05e9\u05dc\u05d5\u05dd\u200eb")},
      {"tab", QString::fromUtf8("a\tb")},
      {"object replacement, soft hyphen, zero-width space",
       QString::fromUtf8("a\ufffcb\u00adc\u200bd")},
      {"all of a pasted web page's", QString::fromUtf8("a\u00a0b\u2028c\u2029d")},
  };
  return texts;
}

void typeCharacters(QWidget* editor, const QString& text) {
  for (qsizetype at = 0; at < text.size();) {
    // A character outside the basic plane is two UTF-16 units and must go in one press. For "a",
    // U+1F469, U+200D the steps are 1, 2 and 1, with at going 0, 1, 3; the joiner is a press of
    // its own.
    const qsizetype units = text[at].isHighSurrogate() ? 2 : 1;
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text.mid(at, units));
    QApplication::sendEvent(editor, &press);
    at += units;
  }
}
