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

// The format of the character at a position; invalid when there is none.
QTextCharFormat formatAt(const QTextDocument& document, int position) {
  const QTextBlock block = document.findBlock(position);
  for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
    const QTextFragment piece = fragment.fragment();
    if (position >= piece.position() && position < piece.position() + piece.length())
      return piece.charFormat();
  }
  return {};
}

}  // namespace

bool needsKeeping(QStringView text) {
  for (const QChar c : text)
    if (becomesLineBreak(c.unicode()) || c == QChar::LineSeparator) return true;
  return false;
}

QString keptText(const QTextDocument& document, int from, int to) {
  QString text = document.toRawText();  // line breaks as paragraph separators
  if (to < 0 || to > text.size()) to = int(text.size());
  from = std::clamp(from, 0, to);
  text = text.mid(from, to - from);
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  for (qsizetype at = text.indexOf(QChar::LineSeparator); at >= 0;
       at = text.indexOf(QChar::LineSeparator, at + 1)) {
    const QVariant original = formatAt(document, from + int(at)).property(standsFor);
    if (original.isValid()) text[at] = QChar(char16_t(original.toUInt()));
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
    QTextCharFormat format = formatAt(document, at);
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
