// Backup names.
#include "recordmodel/BackupName.h"

#include "recordmodel/Characters.h"

namespace records {

QString backupName(const QString& databaseName, const QDateTime& moment) {
  // Characters, not UTF-16 units: a name never keeps half of a character.
  const QDate date = moment.date();
  const QTime time = moment.time();
  QString name = firstCharacters(databaseName, 2) + QString::number(date.year()).right(2);
  for (int part : {date.month(), date.day(), time.hour(), time.minute(), time.second()})
    name += QString::number(part);
  return name + QStringLiteral(".rdb");
}

}  // namespace records
