// The backup copy that refuses to copy a file onto itself or through a link.
#include "records/Backup.h"

#include <sys/stat.h>

#include "ui/FolderItem.h"

namespace records {

namespace {

// Whether both paths name one existing file (the same path, a link, or a hard link).
bool sameFile(const ui::FolderItem& first, const ui::FolderItem& second) {
  struct stat a {};
  struct stat b {};
  if (stat(first.NativePath().c_str(), &a) != 0) return false;
  if (stat(second.NativePath().c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

CopyOutcome copyDatabaseFile(const ui::FolderItem& source, const ui::FolderItem& destination,
                             std::optional<qint64> savedLength, const ui::CopyProgress& progress) {
  if (destination.IsLink()) return CopyOutcome::DestinationIsLink;
  if (sameFile(source, destination)) return CopyOutcome::SameFile;
  return source.CopyFileTo(destination, savedLength, progress) ? CopyOutcome::Copied : CopyOutcome::CopyFailed;
}

}  // namespace records
