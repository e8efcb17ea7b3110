// Repairing a database file that some other program left in the middle of a change, with no
// journal beside it: the open-transaction flag is set, so opening it is refused
// (OpenFailure::InterruptedTransaction). The repair checks the file's structure and its
// catalog of tables, and clears the flag only when both are sound; whatever the interrupted
// change had written then counts as saved, and the next row ID is raised past every row ID
// the file uses. Callers keep a copy of the file first. A journal beside the file (one that
// does not belong to the change, or one that does not hold up) is set aside once the file is
// found sound: it goes beside the copy, named `keptCopy`, so the copy keeps the pair as it was
// (without a copy it is removed).
#pragma once

#include <string>
#include <vector>

namespace db {

struct RepairOutcome {
  bool repaired = false;               // the flag is clear: the file opens again
  std::vector<std::string> problems;   // what the check found; the file was left as it was
  std::string error;                   // why the file could not be looked at or changed
  bool fileChanged = false;            // the file was (or may have been) written
};

RepairOutcome RepairInterruptedTransaction(const std::string& path, const std::string& keptCopy = {});

}  // namespace db
