// Opening database files: the checks of the header, the lock that keeps a file to one
// opener, the journal found beside the file (Recovery.h), and the pages made ahead at its end.
#include <algorithm>
#include <cstring>
#include <vector>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/DatabaseFileImpl.h"
#include "db/pagestore/Journal.h"
#include "db/pagestore/PageLayout.h"
#include "db/pagestore/PartialNames.h"
#include "db/pagestore/Recovery.h"

namespace db::pagestore {

using namespace db::format;

namespace {

constexpr const char* kOpenMessage = "Unable to open database file";
constexpr const char* kCreateMessage = "Unable to create database";
constexpr const char* kInUse = "The file is in use by another program or window.";

std::nullptr_t fail(OpenError& error, const char* message, OpenFailure reason, std::string detail) {
  error.code = code::kOpen;
  error.message = message;
  error.reason = reason;
  error.detail = std::move(detail);
  return nullptr;
}

// The pages in use of a file of `pages` pages: the pages made ahead of the commits and not used
// yet lie at its end, all zero, and are free. A page in use is never all zero (its kind is not);
// a page that cannot be read counts as in use, and whoever needs it meets the error.
uint32_t pagesInUse(File& file, uint32_t pages) {
  uint32_t used = pages;
  std::vector<uint8_t> image(kPageSize);
  while (used > 0 && pages - used < kMostPagesAhead) {
    size_t got = 0;
    if (!file.readAt(pageOffset(used - 1), image.data(), kPageSize, &got) || got != kPageSize ||
        std::any_of(image.begin(), image.end(), [](uint8_t byte) { return byte != 0; }))
      break;
    --used;
  }
  return used;
}

Status readHeader(File& file, uint8_t* header, bool* complete) {
  size_t got = 0;
  DB_RETURN_IF_ERROR(file.readAt(0, header, kHeaderSize, &got));
  *complete = got == kHeaderSize;
  return Status::ok();
}

}  // namespace

std::unique_ptr<DatabaseFile> DatabaseFile::open(const std::string& path, OpenError& error, Links links, Access access) {
  return openExisting(path, false, links, access, error);
}

std::unique_ptr<DatabaseFile> DatabaseFile::openForInspection(const std::string& path, OpenError& error) {
  return openExisting(path, true, Links::Refuse, Access::ReadWrite, error);
}

std::unique_ptr<DatabaseFile> DatabaseFile::openExisting(const std::string& path, bool inspection, Links links,
                                                        Access access, OpenError& error) {
  error = OpenError{};
  auto impl = std::make_unique<Impl>();
  Impl& s = *impl;
  s.fs = &fileSystem();
  s.path = path;
  const bool here = links == Links::Refuse;
  const bool mayWrite = access == Access::ReadWrite;
  Status status = mayWrite ? s.fs->open(path, here ? OpenMode::ReadWriteNoLink : OpenMode::ReadWrite, s.file) : Status::ok();
  const bool writable = mayWrite && status.isOk();
  if (!writable) {
    Status readOnly = s.fs->open(path, here ? OpenMode::ReadOnlyNoLink : OpenMode::ReadOnly, s.file);
    if (!readOnly)
      return fail(error, kOpenMessage, OpenFailure::CannotOpen, "The file could not be opened: " + (mayWrite ? status : readOnly).message());
  }
  const State opened = inspection ? State::Inspection : writable ? State::Reading : State::ReadOnly;
  bool locked = false;
  status = s.file->tryLock(&locked);
  if (!status) return fail(error, kOpenMessage, OpenFailure::CannotOpen, status.message());
  if (!locked) return fail(error, kOpenMessage, OpenFailure::InUse, kInUse);

  // Everything is judged before anything is written: the header, the journal beside the file,
  // and, once the journal is acted on, the file as it leaves it; a failed opening leaves both
  // as they were (or as putting the file back from a sound journal made it).
  bool complete = false;
  status = readHeader(*s.file, s.diskHeader, &complete);
  if (!status) return fail(error, kOpenMessage, OpenFailure::IoError, status.message());
  const bool ours = complete && bytes::get32(s.diskHeader + kHeaderMagic) == kMagic;
  const bool databaseHeader = ours && bytes::get32(s.diskHeader + kHeaderVersion) == kVersion;

  std::string journalPath = journalPathFor(path);
  FoundJournal journal;
  status = judgeJournal(*s.fs, journalPath, *s.file, s.diskHeader, databaseHeader, &journal);
  if (!status) return fail(error, kOpenMessage, OpenFailure::IoError, "The journal beside the file could not be read: " + status.message());
  const JournalVerdict verdict = journal.verdict;
  // From here on a failure also says whether the journal is still beside the file.
  error.journalBeside = verdict != JournalVerdict::None;
  if (verdict == JournalVerdict::Damaged && !inspection)
    return fail(error, kOpenMessage, OpenFailure::InterruptedTransaction,
                "The file cannot be opened as it is: its journal is damaged (" + journal.damage +
                    "); both are kept as they are.");
  if (!databaseHeader && verdict != JournalVerdict::RollBack) {
    if (!ours) return fail(error, kOpenMessage, OpenFailure::NotADatabase, "The file is not a database.");
    return fail(error, kOpenMessage, OpenFailure::UnsupportedVersion,
                "The file was written in another version of the database format.");
  }
  // A header that stays as it is must be one the format can hold (putting the file back
  // writes the journal's, which was checked).
  const uint32_t transaction = bytes::get32(s.diskHeader + kHeaderTransaction);
  if (verdict != JournalVerdict::RollBack && transaction > kMostTransactions)
    return fail(error, kOpenMessage, OpenFailure::Damaged,
                "The file is damaged: its transaction number " + std::to_string(transaction) +
                    " is more than the format can hold.");
  if (verdict == JournalVerdict::Unusable && !inspection)
    return fail(error, kOpenMessage, OpenFailure::InterruptedTransaction,
                "The file was left in the middle of a change, and the journal beside it does not belong to that change.");
  if (verdict == JournalVerdict::RollBack && !writable)
    return fail(error, kOpenMessage, OpenFailure::IoError, "The file must be put back from its journal, but it cannot be written.");
  if (writable) {
    status = settleJournal(journal, *s.file);
    if (status) status = readHeader(*s.file, s.diskHeader, &complete);
    if (!status) return fail(error, kOpenMessage, OpenFailure::IoError, "The file could not be put back from its journal: " + status.message());
  }
  if (journal.file) journal.file->close();
  const bool settled = verdict == JournalVerdict::Stale || verdict == JournalVerdict::RollBack ||
                       verdict == JournalVerdict::Complete;
  if (writable && settled) {
    // Judged, and used up or stale, the journal goes. One that stays (say, the folder is
    // read-only) is harmless: it is stale now, and one that comes back after a crash is stale
    // too, or puts back the same images again.
    if (s.fs->remove(journalPath)) {
      error.journalBeside = false;
      ignoreStatus(s.fs->syncDirectoryOf(journalPath), "a journal that comes back is stale or puts back nothing new");
    }
  }

  if (bytes::get32(s.diskHeader + kHeaderOpenFlag) != 0 && !inspection)
    return fail(error, kOpenMessage, OpenFailure::InterruptedTransaction,
                "The file was left in the middle of a change by another program.");
  status = s.file->size(&s.diskLength);
  if (!status) return fail(error, kOpenMessage, OpenFailure::IoError, status.message());
  s.loadHeader();
  s.diskPageCount = s.pageCount = pagesInUse(*s.file, s.pageCount);
  s.state = opened;
  std::unique_ptr<DatabaseFile> file(new DatabaseFile(std::move(impl)));
  // From here a failure lets go of the file without closing it: closing writes.
  auto refuse = [&](std::string detail) {
    file->abandon();
    return fail(error, kOpenMessage, OpenFailure::Damaged, std::move(detail));
  };
  if (file->masterRoot() >= file->pageCount()) return refuse("The file is damaged: its catalog page is missing.");
  PageRef root;
  status = file->usePage(file->masterRoot(), root);
  if (status && page::kind(root.image()) == kTableLeaf)
    status = page::damaged(file->masterRoot(), "the catalog's root is a table page");
  root = PageRef();
  if (!status) return refuse("The file is damaged: " + status.message());
  return file;
}

namespace {

// What has the name a new database takes: nothing, or a database of this format that nobody
// has open. Anything else is not ours to replace: *why tells what it is.
Status vetReplaced(FileSystem& fs, const std::string& path, OpenFailure* why) {
  *why = OpenFailure::CannotOpen;
  bool found = false;
  DB_RETURN_IF_ERROR(fs.exists(path, &found));
  if (!found) return Status::ok();
  std::unique_ptr<File> old;
  DB_RETURN_IF_ERROR(fs.open(path, OpenMode::ReadOnlyNoLink, old));
  uint8_t header[kHeaderSize];
  bool complete = false;
  DB_RETURN_IF_ERROR(readHeader(*old, header, &complete));
  if (!complete || bytes::get32(header + kHeaderMagic) != kMagic || bytes::get32(header + kHeaderVersion) != kVersion) {
    *why = OpenFailure::NotADatabase;
    return Status::error(code::kOpen, "The file " + path + " is not a database of this format, and only such a database is replaced.");
  }
  bool locked = false;
  DB_RETURN_IF_ERROR(old->tryLock(&locked));
  if (!locked) {
    *why = OpenFailure::InUse;
    return Status::error(code::kOpen, "The file " + path + " is in use by another program or window.");
  }
  old->close();
  return Status::ok();
}

}  // namespace

std::unique_ptr<DatabaseFile> DatabaseFile::createEmpty(const std::string& path, OpenError& error, Placement placement) {
  error = OpenError{};
  auto impl = std::make_unique<Impl>();
  Impl& s = *impl;
  s.fs = &fileSystem();
  OpenFailure notOurs = OpenFailure::None;
  Status status = vetReplaced(*s.fs, path, &notOurs);
  if (!status) return fail(error, kCreateMessage, notOurs, status.message());
  s.placeAt = path;
  s.placeAtCommit = placement == Placement::AtFirstCommit;
  // The lock tells a sweep of part-made files (SafeFiles.h) that this one is at work; a sweep
  // that holds it or took it between its making and the lock removes it, and another is made.
  bool ours = false;
  for (int attempt = 0; attempt < 8 && status && !ours; ++attempt) {
    s.path = partialPathFor(path);
    status = s.fs->open(s.path, OpenMode::CreateNew, s.file);
    if (!status) return fail(error, kCreateMessage, OpenFailure::CannotOpen, "The file could not be created: " + status.message());
    bool locked = false;
    status = s.file->tryLock(&locked);
    ours = locked && s.file->isAt(s.path);
    if (status && !ours) s.file->close();
  }
  if (status && !ours) status = Status::error(code::kOpen, kInUse);
  bytes::put32(s.diskHeader + kHeaderMagic, kMagic);
  bytes::put32(s.diskHeader + kHeaderVersion, kVersion);
  if (status) status = s.file->writeAt(0, s.diskHeader, kHeaderSize);
  if (!status) {
    s.file->close();
    ignoreStatus(s.fs->remove(s.path), "a part-made file left behind has a hidden name and never takes the database's");
    return fail(error, kCreateMessage, OpenFailure::IoError, "The file could not be written: " + status.message());
  }
  s.diskLength = kHeaderSize;
  s.loadHeader();
  s.nextRowId = s.firstRowIdOfTransaction = 1;
  s.state = State::Reading;
  std::unique_ptr<DatabaseFile> file(new DatabaseFile(std::move(impl)));
  file->allocatePage(kCatalogLeaf, std::nullopt);  // page 0: the master catalog
  return file;
}

}  // namespace db::pagestore
