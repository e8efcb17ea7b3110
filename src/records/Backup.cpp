// Backup names and the copy that refuses to copy a file onto itself.
#include "records/Backup.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

#include "recordmodel/Characters.h"
#include "ui/Date.h"
#include "ui/FolderItem.h"

namespace records {

namespace {

// Whether both paths name one existing file (the same path, a link, or a hard link).
bool sameFile(const QString& first, const QString& second) {
  struct stat a {};
  struct stat b {};
  if (stat(QFile::encodeName(first).constData(), &a) != 0) return false;
  if (stat(QFile::encodeName(second).constData(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

QString backupName(const QString& databaseName, const ui::Date& moment) {
  // Characters, not UTF-16 units: a name never keeps half of a character.
  QString name = firstCharacters(databaseName, 2) + QString::number(moment.Year()).right(2);
  for (int part : {moment.Month(), moment.Day(), moment.Hour(), moment.Minute(), moment.Second()})
    name += QString::number(part);
  return name + QStringLiteral(".rdb");
}

CopyOutcome copyDatabaseFile(const ui::FolderItem& source, const ui::FolderItem& destination) {
  if (QFileInfo(destination.AbsolutePath()).isSymLink()) return CopyOutcome::DestinationIsLink;
  if (sameFile(source.AbsolutePath(), destination.AbsolutePath())) return CopyOutcome::SameFile;
  return source.CopyFileTo(destination) ? CopyOutcome::Copied : CopyOutcome::CopyFailed;
}

}  // namespace records
