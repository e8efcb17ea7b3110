// The backup copies of the open database in its folder: the files named as the record window
// names its backups (recordmodel::isBackupName), newest first by their time of change, each opened
// and checked. A copy is opened for reading only: listing changes no byte of it, nor its time
// of change (the order).
//
// Keeping the newest N removes only sound copies of this very database, each while it is held
// open (so no one else can open it meanwhile); names of one file (hard links) count once and
// go together. Never removed: the database itself (by name or as the same file), a symbolic
// link, a file that does not open as a database of this program, one that is in use, one that
// the check finds damaged, and a copy of another database whose name starts alike: its record
// one (every field of it, stamped when the database was made) differs, or it is the same (a
// database copied from this one or from the same template, beside it under another name) and
// the copy holds more records of that other database than of this one.
#pragma once

#include <ctime>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace db {
class Database;
}

namespace clipnest_db {

struct Backup {
  enum class State { Sound, OtherDatabase, Damaged, DoesNotOpen, Link };
  std::string name;
  uint64_t bytes = 0;
  std::timespec changed{};
  State state = State::DoesNotOpen;
  std::string detail;  // why it is not sound
  bool removed = false;
  std::string sameAs;  // a name listed before it of the same file (a hard link): it goes with that one
};

struct BackupList {
  std::vector<Backup> backups;  // newest first
  std::string error;            // the folder could not be read, or a removal failed
};

// Lists the backups of the database open as `database` from `databasePath`; with `keep`,
// removes every sound one after the newest `keep` sound ones.
BackupList listBackups(const std::string& databasePath, db::Database& database, std::optional<uint64_t> keep);

// The state in words: "sound", "another database: ...", "damaged: ...", "does not open: ...",
// "not a file: ...", followed for a second name of a file by " (the same file as NAME)".
std::string stateText(const Backup& backup);

}  // namespace clipnest_db
