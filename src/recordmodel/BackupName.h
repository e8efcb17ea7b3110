// The name of a backup copy of a database file, made from the database's name and a moment.
#pragma once

#include <QDateTime>
#include <QString>

namespace records {

// The first two characters of the database name, the last two digits of the year, then the
// month, day, hour (0 to 23), minute and second without leading zeros, and ".rdb":
// "Recipes.rdb" on 12 August 1999 at 15:07:05 gives "Re998121575.rdb".
QString backupName(const QString& databaseName, const QDateTime& moment);

}  // namespace records
