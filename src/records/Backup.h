// Backup copies of the open database file: the copy into the data folder (its name is
// recordmodel::backupName, recordmodel/BackupName.h).
//
// Invariants: the copy is written by name (db/SafeFiles.h), so it never replaces the file it
// copies or any open database or journal (the name of an earlier backup that was opened can
// equal the name of its own backup at some moment), never writes through a symbolic link
// (which could lead out of the data folder), and a copy that fails part-way, or whose flush
// fails, leaves the destination as it was and nothing beside it. A copy reported done is on
// the disk, its name too. It keeps the holes of a sparse file.
#pragma once

#include <QtGlobal>
#include <optional>

#include "db/Database.h"
#include "ui/FileCopy.h"

namespace ui {
class FolderItem;
}

namespace records {

// Copies source onto destination, replacing a regular file there. Of a database that is
// open, `savedLength` gives the bytes its last commit saved: the zero pages the open file is
// grown by ahead of their use stay behind. progress is told the bytes copied as the copy
// goes on.
db::FileOutcome copyDatabaseFile(const ui::FolderItem& source, const ui::FolderItem& destination,
                                 std::optional<qint64> savedLength, const ui::CopyProgress& progress = {});

}  // namespace records
