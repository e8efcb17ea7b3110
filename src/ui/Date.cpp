// Dates from the replaceable clock, formatted with the default locale (the user's, unless a
// test sets another).
#include "ui/Date.h"

#include <QLocale>

#include "ui/Services.h"

namespace ui {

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

std::shared_ptr<Date> Date::Now() { return std::make_shared<Date>(services().now()); }

QString Date::ShortDate() const {
  return QLocale().toString(moment_.date(), QLocale::ShortFormat);
}

QString Date::LongTime() const {
  const QLocale locale;
  return locale.toString(moment_.time(), timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
}

}  // namespace ui
