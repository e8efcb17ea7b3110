// Why creating or opening a database file failed: the engine's code 100 and message, plus the
// reason in a form the application can act on and a sentence it can show the user.
#pragma once

#include <cstdint>
#include <string>

namespace db {

// The version of the file format this engine reads and writes; a file of another version fails
// to open (OpenFailure::UnsupportedVersion).
inline constexpr uint32_t kFormatVersion = 1;

enum class OpenFailure {
  None,
  CannotOpen,              // the file system refused (missing, a folder, no permission)
  NotADatabase,            // too short, or the magic number is not ours
  UnsupportedVersion,      // our magic, another format version
  // The open-transaction flag is set, and no journal lies beside the file or the one there does
  // not belong to the change (journalBeside tells which).
  InterruptedTransaction,
  InUse,                   // another Database, in this process or another, has the file open
  Damaged,                 // the header or the catalog trees are broken
  IoError,                 // reading, writing or recovering from the journal failed
};

// Whether opening an existing file follows a symbolic link that stands at its path.
enum class Links {
  Follow,
  Refuse,  // the path must name the file itself (O_NOFOLLOW): a link there fails to open
};

// Whether opening an existing file may write it.
enum class Access {
  ReadWrite,  // written when the file system allows it (otherwise read only, as below)
  ReadOnly,   // opened for reading alone: no journal is put back, no page purged, nothing saved
};

struct OpenError {
  int code = 0;          // 100 when creating or opening failed, 0 otherwise
  std::string message;   // "Unable to create database" or "Unable to open database file"
  OpenFailure reason = OpenFailure::None;
  std::string detail;    // one sentence for the user, e.g. "The file is not a database."
  // A journal lies beside the file and is still there: it was found, and the opening neither
  // used it up nor removed it.
  bool journalBeside = false;
};

}  // namespace db
