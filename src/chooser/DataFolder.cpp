// The data folder checks of the chooser (see DataFolder.h).
#include "chooser/DataFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include "ui/FolderItem.h"

namespace chooser {

bool isLink(const ui::FolderItem& item) { return item.IsLink(); }

bool canWriteIn(const ui::FolderItem& folder) {
  // The effective user's rights, as creating a file would meet them (read-only media and
  // immutable folders included).
  return ::faccessat(AT_FDCWD, folder.NativePath().c_str(), W_OK | X_OK,
                     AT_EACCESS) == 0;
}

}  // namespace chooser
