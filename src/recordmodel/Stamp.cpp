// Stamp texts and stamp lines, formatted with the default locale.
#include "recordmodel/Stamp.h"

#include <QLocale>

namespace recordmodel {

namespace {

// The locale's long time format with its time-zone fields taken out: quoted literals are
// kept, every unquoted run of 't' goes with the blank before it.
QString timeFormatWithoutZone(const QString& format) {
  QString result;
  bool quoted = false;
  for (QChar c : format) {
    if (c == QLatin1Char('\'')) quoted = !quoted;
    if (!quoted && c == QLatin1Char('t')) {
      while (result.endsWith(QLatin1Char(' '))) result.chop(1);
      continue;
    }
    result += c;
  }
  return result.trimmed();
}

}  // namespace

Stamp::Stamp(const QDateTime& moment)
    : text_(shortDate(moment) + QLatin1Char(' ') + longTime(moment)) {}

Stamp Stamp::ofText(QString text) {
  Stamp stamp;
  stamp.text_ = std::move(text);
  return stamp;
}

QString Stamp::savedLine() const { return QStringLiteral("\nSAVED: ") + text_; }

QString Stamp::updatedLine() const { return QStringLiteral("\nUPDATED: ") + text_; }

QString Stamp::shortDate(const QDateTime& moment) {
  return QLocale().toString(moment.date(), QLocale::ShortFormat);
}

QString Stamp::longTime(const QDateTime& moment) {
  const QLocale locale;
  return locale.toString(moment.time(), timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
}

}  // namespace recordmodel
