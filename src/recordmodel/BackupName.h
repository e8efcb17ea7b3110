// The name of a backup copy of a database file, made from the database's name and a moment,
// and the test whether a name is one.
#pragma once

#include <QDateTime>
#include <QString>

namespace recordmodel {

// The first two characters of the database name, the last two digits of the year, then the
// month, day, hour (0 to 23), minute and second without leading zeros, and ".rdb":
// "Recipes.rdb" on 12 August 1999 at 15:07:05 gives "Re998121575.rdb".
QString backupName(const QString& databaseName, const QDateTime& moment);

// Whether `name` is a name backupName gives a backup of `databaseName` at some moment: the same
// first two characters, digits that split into the year's two, a month, day, hour, minute and
// second (each without leading zeros and within its range), and ".rdb".
bool isBackupName(const QString& databaseName, const QString& name);

}  // namespace recordmodel
