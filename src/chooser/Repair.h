// Repairing a database file that a program left in the middle of a change with no journal
// beside it, which the engine refuses to open. Nothing is repaired silently: the user is asked
// first; the file is then copied aside into the data folder under a name that says what it
// is (never over another entry), checked, and its open-transaction flag cleared only when the
// check finds it sound. Every outcome is told.
#pragma once

#include <QString>

namespace ui {
class FolderItem;
}

namespace chooser {

// Offers to repair `file`, whose opening was refused as interrupted. True when it was repaired
// and can be opened; otherwise the user declined or was told why not, and the file is as it
// was.
bool offerRepair(const ui::FolderItem& file);

}  // namespace chooser
