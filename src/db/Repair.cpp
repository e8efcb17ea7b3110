// The repair of a file left in the middle of a change (see Repair.h). The file is opened for
// inspection, which reads but never writes, until the one write that clears the flag.
#include "db/Repair.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "db/SafeFiles.h"
#include "db/pagestore/DatabaseFile.h"
#include "db/pagestore/Journal.h"
#include "db/sql/Catalog.h"
#include "db/tree/Check.h"

namespace db {

namespace {

// Sets the journal beside `path` aside, beside `keptCopy` (removed without one).
Status setJournalAside(const std::string& path, const std::string& keptCopy) {
  pagestore::FileSystem& fs = pagestore::fileSystem();
  const std::string journal = pagestore::journalPathFor(path);
  bool found = false;
  DB_RETURN_IF_ERROR(fs.exists(journal, &found));
  if (!found) return Status::ok();
  if (!keptCopy.empty()) {
    // The copy's journal name is written by name: a link or anything but a file there stays.
    const std::string aside = pagestore::journalPathFor(keptCopy);
    if (const FileOutcome target = checkFileTarget(aside); !target)
      return Status::error(code::kWrite, "The journal beside the file could not be set aside: " + target.message);
    DB_RETURN_IF_ERROR(fs.rename(journal, aside));
  }
  if (keptCopy.empty()) DB_RETURN_IF_ERROR(fs.remove(journal));
  return fs.syncDirectoryOf(journal);
}

}  // namespace

RepairOutcome RepairInterruptedTransaction(const std::string& path, const std::string& keptCopy) {
  RepairOutcome outcome;
  OpenError error;
  auto file = pagestore::DatabaseFile::openForInspection(path, error);
  if (!file) {
    outcome.error = error.detail.empty() ? error.message : error.detail;
    return outcome;
  }
  uint32_t largestRowId = 0;
  outcome.problems = tree::checkStructure(*file, &largestRowId, tree::RowIds::KeepInterruptedChange);
  if (outcome.problems.empty()) {
    sql::Catalog catalog;
    Status loaded = catalog.load(*file);
    if (!loaded) outcome.problems.push_back("The catalog of tables cannot be read: " + loaded.message());
  }
  if (!outcome.problems.empty()) return outcome;
  outcome.fileChanged = true;  // from here on the file may have been written
  // Rows the interrupted change wrote count as saved: their row IDs are never given out again.
  Status cleared = file->clearOpenTransactionFlag(largestRowId + 1);
  if (cleared) cleared = file->close();
  if (cleared) cleared = setJournalAside(path, keptCopy);
  if (!cleared) {
    outcome.error = cleared.message();
    return outcome;
  }
  outcome.repaired = true;
  return outcome;
}

}  // namespace db
