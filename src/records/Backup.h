// Backup copies of the open database file: the copy into the data folder (its name is
// records::backupName, recordmodel/BackupName.h).
//
// Invariants: a copy never replaces the file it copies (the name of an earlier backup that
// was opened can equal the name of its own backup at some moment), never writes through a
// symbolic link (which could lead out of the data folder), and a copy that fails part-way
// leaves the destination as it was.
#pragma once

#include <QtGlobal>
#include <optional>

#include "ui/FileCopy.h"

namespace ui {
class FolderItem;
}

namespace records {

enum class CopyOutcome {
  Copied,
  SameFile,    // the destination is the source itself: nothing was copied
  DestinationIsLink,  // the destination is a symbolic link: nothing was written through it
  CopyFailed,  // the source could not be read or the copy not written; the destination is as it was
};

// Copies source onto destination, replacing a file there, unless both are one file or the
// destination is a link. Of a database that is open, `savedLength` gives the bytes its last
// commit saved: the zero pages the open file is grown by ahead of their use stay behind.
// progress is told the bytes copied as the copy goes on.
CopyOutcome copyDatabaseFile(const ui::FolderItem& source, const ui::FolderItem& destination,
                             std::optional<qint64> savedLength, const ui::CopyProgress& progress = {});

}  // namespace records
