// Backup names.
#include "recordmodel/BackupName.h"

#include "recordmodel/Characters.h"

namespace recordmodel {

QString backupName(const QString& databaseName, const QDateTime& moment) {
  // Characters, not UTF-16 units: a name never keeps half of a character.
  const QDate date = moment.date();
  const QTime time = moment.time();
  QString name = firstCharacters(databaseName, 2) + QString::number(date.year()).right(2);
  for (int part : {date.month(), date.day(), time.hour(), time.minute(), time.second()})
    name += QString::number(part);
  return name + QStringLiteral(".rdb");
}

namespace {

// Whether digits split into month, day, hour, minute and second (in this order), each written
// without leading zeros and within its range.
bool splitsIntoMoment(QStringView digits, int field = 0) {
  static constexpr int kLow[] = {1, 1, 0, 0, 0}, kHigh[] = {12, 31, 23, 59, 59};
  if (field == 5) return digits.isEmpty();
  for (qsizetype length = 1; length <= 2 && length <= digits.size(); ++length) {
    if (length == 2 && digits[0] == QLatin1Char('0')) break;
    const int value = digits.first(length).toInt();
    if (value >= kLow[field] && value <= kHigh[field] && splitsIntoMoment(digits.sliced(length), field + 1)) return true;
  }
  return false;
}

}  // namespace

bool isBackupName(const QString& databaseName, const QString& name) {
  const QString prefix = firstCharacters(databaseName, 2), extension = QStringLiteral(".rdb");
  if (!name.startsWith(prefix) || !name.endsWith(extension) || name.size() < prefix.size() + extension.size()) return false;
  const QStringView digits = QStringView(name).sliced(prefix.size(), name.size() - prefix.size() - extension.size());
  if (digits.size() < 2 + 5 || digits.size() > 2 + 10) return false;
  for (QChar c : digits) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  }
  return splitsIntoMoment(digits.sliced(2));  // after the year's two digits
}

}  // namespace recordmodel
