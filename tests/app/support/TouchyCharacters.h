// Characters that text widgets are known to change (a no-break space made a blank, a line or
// paragraph separator made a line break, ...), each between other characters, and a way to
// type them as a keyboard layout or an input method gives them.
#pragma once

#include <QString>
#include <vector>

class QWidget;

struct TouchyText {
  const char* what;
  QString text;
};

const std::vector<TouchyText>& touchyTexts();

// Sends one key press per character, the character as the key's text.
void typeCharacters(QWidget* editor, const QString& text);
