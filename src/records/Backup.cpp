// The backup copy, written by name; see Backup.h.
#include "records/Backup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "ui/FileCopy.h"
#include "ui/FolderItem.h"

namespace records {

db::FileOutcome copyDatabaseFile(const ui::FolderItem& source, const ui::FolderItem& destination,
                                 std::optional<qint64> savedLength, const ui::CopyProgress& progress) {
  const int from = ::open(source.NativePath().c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0)
    return {db::FileRefusal::Failed, "The file " + source.NativePath() + " cannot be read: " + std::strerror(errno)};
  const off_t length = savedLength ? off_t(*savedLength) : std::numeric_limits<off_t>::max();
  db::FileOutcome copied =
      db::writeFileByName(destination.NativePath(), [&](int to) { return ui::copyFileBytes(from, to, length, progress); });
  ::close(from);
  return copied;
}

}  // namespace records
