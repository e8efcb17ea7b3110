// The stamp of a save or update: the short date, a blank and the long time with seconds, both
// in the default locale (the user's, unless a test sets another), taken from one moment so
// that every stamp of a command is the same.
#pragma once

#include <QDateTime>
#include <QString>

namespace recordmodel {

class Stamp {
 public:
  explicit Stamp(const QDateTime& moment);
  // The stamp whose text is `text`, as a record's DATE column holds it.
  static Stamp ofText(QString text);

  // The stamp text, stored in the DATE column: short date, a blank, long time.
  const QString& text() const { return text_; }
  // A line feed, "SAVED:", a blank and the stamp text: ends the text of a saved record.
  QString savedLine() const;
  // A line feed, "UPDATED:", a blank and the stamp text: ends the text of an updated record.
  QString updatedLine() const;

  // The date of the moment in the locale's short form, for example "8/12/99".
  static QString shortDate(const QDateTime& moment);
  // The time with seconds in the locale's long form, without a time zone, e.g. "3:07:05 PM".
  static QString longTime(const QDateTime& moment);

 private:
  Stamp() = default;
  QString text_;
};

}  // namespace recordmodel
