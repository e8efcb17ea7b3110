// Stand-ins for the characters a plain text document would turn into line breaks.
#include "ui/KeptCharacters.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace ui {

namespace {

// The character property that marks a stand-in with the character it stands for.
constexpr int standsFor = QTextFormat::UserProperty + 1;

bool becomesLineBreak(char16_t c) {
  return c == QChar::ParagraphSeparator || c == 0xFDD0 || c == 0xFDD1;
}

// A piece of a line's text as the user put it there: a stand-in shows what it stands for.
QString kept(const QTextFragment& piece) {
  QString text = piece.text();
  const QVariant original = piece.charFormat().property(standsFor);
  if (original.isValid()) text.replace(QChar::LineSeparator, QChar(char16_t(original.toUInt())));
  return text;
}

}  // namespace

bool needsKeeping(QStringView text) {
  for (const QChar c : text)
    if (becomesLineBreak(c.unicode()) || c == QChar::LineSeparator) return true;
  return false;
}

// One walk through the lines and their pieces from the first to the last position wanted.
QString keptText(const QTextDocument& document, int from, int to) {
  const int end = document.characterCount() - 1;  // without the document's last line break
  to = to < 0 ? end : std::min(to, end);
  from = std::clamp(from, 0, to);
  QString text;
  text.reserve(to - from);
  for (QTextBlock line = document.findBlock(from); line.isValid() && line.position() <= to;
       line = line.next()) {
    if (line.position() > from) text += QLatin1Char('\n');  // the break before this line
    for (auto piece = line.begin(); !piece.atEnd(); ++piece) {
      const QTextFragment fragment = piece.fragment();
      const int first = std::max(from, fragment.position());
      const int last = std::min(to, fragment.position() + fragment.length());
      if (first < last) text += kept(fragment).mid(first - fragment.position(), last - first);
    }
  }
  return text;
}

void keepInserted(QTextDocument& document, int start, QStringView inserted) {
  if (!needsKeeping(inserted)) return;
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  for (qsizetype i = 0; i < inserted.size(); ++i) {
    const char16_t wanted = inserted[i].unicode();
    const int at = start + int(i);
    const char16_t there = document.characterAt(at).unicode();
    const bool madeBreak = becomesLineBreak(wanted) && there == QChar::ParagraphSeparator;
    const bool separator = wanted == QChar::LineSeparator && there == QChar::LineSeparator;
    if (!madeBreak && !separator) continue;
    cursor.setPosition(at);
    cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
    QTextCharFormat format = cursor.charFormat();
    format.clearProperty(standsFor);
    if (separator) {
      cursor.setCharFormat(format);
    } else {
      format.setProperty(standsFor, uint(wanted));
      cursor.insertText(QString(QChar::LineSeparator), format);  // joins the two lines again
    }
  }
  cursor.endEditBlock();
}

}  // namespace ui
