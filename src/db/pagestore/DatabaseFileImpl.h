// The state of an open DatabaseFile, shared by the files that open it (OpenFile.cpp) and
// that run its pages and transactions (DatabaseFile.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/pagestore/DatabaseFile.h"
#include "db/pagestore/FileLayer.h"
#include "db/pagestore/Format.h"
#include "db/pagestore/InPlaceReads.h"
#include "db/pagestore/Journal.h"
#include "db/pagestore/Limits.h"
#include "db/pagestore/PageCache.h"
#include "db/pagestore/PageSummary.h"
#include "db/pagestore/SpillFile.h"

namespace db::pagestore {

// The most zero pages a commit makes ahead of the pages in use when the file grows, and so
// the most an opening looks for at the end of the file.
constexpr uint32_t kMostPagesAhead = 256;

// A page a commit writes (see DatabaseFile.cpp): changed in the cache, changed and waiting in
// the spill file, or, when it is neither, a page whose only change, the purge of its first
// read, the cache let go.
struct CommitPage {
  uint32_t number;
  uint32_t previousChanged;  // the page changed before it in this transaction (kNoPage: none)
  CachedPage* cached;
  const SpilledPage* spilled;
  size_t changedIndex;  // its place in the change order; SIZE_MAX for a dropped purge
};

// The states of DatabaseFile.h's drawing.
enum class State {
  Closed,      // no file: never opened, closed, or let go by abandon()
  Broken,      // closed by a commit that could not put the file back; the journal stays for the next opening
  ReadOnly,    // the file system refused writing: pages are read, nothing changes
  Inspection,  // opened to be checked; only the open-transaction flag may be cleared
  Reading,     // open for reading and writing, no write transaction
  Writing,     // in a write transaction: changed pages wait in memory for the commit
};

inline bool isOpen(State state) { return state >= State::ReadOnly; }
// Whether reading a page may change it (the purge of its first read) and pages can be changed.
inline bool takesChanges(State state) { return state == State::Reading || state == State::Writing; }

struct DatabaseFile::Impl {
  FileSystem* fs = nullptr;
  std::unique_ptr<File> file;
  std::string path;
  // A new file is made under a partial name (PartialNames.h) and takes this one once it is
  // whole (place()); empty once placed, and for a file that was opened. A file closed before
  // it was placed goes, journal and all.
  std::string placeAt;
  bool placeAtCommit = false;  // the first commit that saves places it
  State state = State::Closed;

  // What the file holds now (the state of the last commit): its header, its length with the
  // zero pages made ahead of the pages in use, and the pages in use.
  uint8_t diskHeader[format::kHeaderSize] = {};
  uint64_t diskLength = 0;
  uint32_t diskPageCount = 0;
  bool grownSinceOpen = false;  // a commit of this opening has made the file longer

  // The state in memory.
  uint32_t pageCount = 0;
  uint32_t nextRowId = 1;
  uint32_t transaction = 1;
  // Whether reading a page may change it (the purge of its first read) and pages can be changed:
  // entries keep the low 24 bits of a transaction's number, so once the file's last transaction
  // had the last number they can tell apart, no more begins (a rollback would flip old rows).
  bool mayChange() const {
    return state == State::Writing || (state == State::Reading && transaction <= format::kMostTransactions);
  }
  uint32_t masterRoot = 0;
  uint64_t changes = 0;  // pages marked changed, and changes undone, since opening
  uint64_t rowChanges = 0;  // the same but for the purges of first reads
  uint32_t firstRowIdOfTransaction = 1;

  // The statement under way (beginStatement): the state at its mark and the pages it must
  // put back. A page already changed in the transaction keeps a copy of its image.
  struct SavedPage {
    uint32_t number;  // in the cache or the spill file
    bool purgeOnly;  // changed only by the purge of its first read: put back as unread
    std::unique_ptr<uint8_t[]> image;  // when it was changed for real before the mark
  };
  struct Statement {
    bool active = false;
    uint64_t serial = 0;  // of the current or last statement, matched by CachedPage::savepoint
    uint32_t pageCount = 0, nextRowId = 0, masterRoot = 0;
    State state = State::Reading;
    std::vector<SavedPage> pages;
  } statement;
  Status unfinished;  // set by refuseCommit: the transaction cannot be saved

  std::unique_ptr<PageCache> cache = std::make_unique<PageCache>(limits().pageCacheBytes / format::kPageSize);
  SummaryStore summaries{limits().summaryBytes};
  std::unique_ptr<PageWindow> window;  // for pages looked at in place
  std::unique_ptr<JournalWriter> journal;  // made at the first commit, kept until closing
  // Changed pages past the budget (SpillFile.h), and the failure of the last spill, reported
  // by the next use of a page (the page stayed in the cache).
  SpillFile spill;
  Status spillFailure;
  std::vector<PageObserver*> observers;

  // Takes the header values of diskHeader and the length into the in-memory state.
  void loadHeader();
  void markChanged(CachedPage* page, bool purgeOnly);
  void checkState() const;  // asserts, in debug builds, what the state promises
  void keepForStatement(CachedPage* page);
  void putBackStatementPage(const SavedPage& saved);
  // The spill (TransactionSpill.cpp): changed pages out of the cache while they pass the
  // budget, one taken in again, and the images the commit writes of those still out.
  void spillPastBudget();
  Status takeBackSpilled(uint32_t number, CachedPage** out);
  Status flipSpilledEntries();
  void endSpill();
  Status commitChanges();
  std::vector<CommitPage> pagesToWrite();
  void setChainFields(uint8_t* image, uint32_t previousChanged) const;
  Status imageToWrite(const CommitPage& page, std::vector<uint8_t>& scratch, const uint8_t** image);
  Status writeJournal(const std::vector<CommitPage>& pages, const JournalHeader& record);
  uint32_t pagesAhead();
  Status writeCommit(const std::vector<CommitPage>& pages, const uint8_t* newHeader, bool* headerWritten);
  Status recoverAfterFailedCommit(const Status& cause, bool headerWritten);
  Status finishFile();
  Status place();
  Status placeIfDue();
  void flipEntries(uint8_t* image) const;
  Status flipEntriesOfTransaction();
  void endTransaction();
  void announceClosing();
  void closeFile(State closed);  // to Closed or Broken
};

}  // namespace db::pagestore
