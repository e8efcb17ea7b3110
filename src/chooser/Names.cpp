// Title case and the names that would leave the data folder.
#include "chooser/Names.h"

#include <QLocale>

namespace chooser {

QString titleCase(const QString& text) {
  const QLocale locale;
  QString result;
  bool wordStart = true;
  for (qsizetype at = 0; at < text.size();) {
    const qsizetype length = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
    const QString character = text.mid(at, length);
    result += wordStart ? locale.toUpper(character) : locale.toLower(character);
    wordStart = character == QLatin1String(" ");
    at += length;
  }
  return result;
}

QString refusedNameMessage(const QString& name) {
  // Control characters of both ranges, the line and paragraph separators (they break the
  // list's rows) and broken surrogate pairs (they have no file name).
  bool refused = name == QLatin1String(".") || name == QLatin1String("..") || !name.isValidUtf16();
  for (QChar c : name)
    refused = refused || c == QLatin1Char('/') || c == QLatin1Char('\\') ||
              c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
              c.category() == QChar::Separator_Paragraph;
  if (!refused) return {};
  return QStringLiteral(
      "A name may not contain a slash, a backslash or a control character, and may not be "
      "\".\" or \"..\"! Please choose another name!");
}

}  // namespace chooser
