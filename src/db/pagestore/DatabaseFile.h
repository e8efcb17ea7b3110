// DatabaseFile: one open database file — header values, the page cache and the write
// transaction. This is the page store's face towards the table trees and the statements.
//
// The first block of members is what the statement layer relies on; the page-level block
// (use, allocate, mark changed, master root, observers) serves the table trees.
//
// Durability: changed pages stay in memory until commit, rollback or close (past the budget
// of Limits.h, in a temporary file: never in the database before the commit). A commit first
// writes to the journal beside the file the old images of the pages it will overwrite, the
// file's header and length before and after it and a checksum of every page it writes, and
// flushes it; then it writes the pages and the new header and flushes them. A save reported
// done has reached the disk, and the file alone holds it. The journal's file stays beside the
// database until it is closed. Opening a file finishes or rolls back a commit that was cut
// short (Recovery.h).
//
// States (State in DatabaseFileImpl.h) and what moves between them:
//
//      open() of a file that          open()          openForInspection()
//      can only be read                  |                    |
//            |                           v                    v
//            v                 +----> Reading             Inspection  (only the flag
//        ReadOnly              |       |   ^                           may be cleared)
//   (pages are read,   saved,  |   (1) |   | rollBackStatement() of the statement that
//    nothing changes)  or no   |       |   | made the first change: nothing is left to
//                      change  |       |   | save (a purge the cache let go counts)
//                              |       v   |
//                              +---- Writing <---- create()
//                  commit() or        |  | ^
//                  rollback()         |  +-+  not saved, the file is as it was: the changes
//                                     |       stay, to be saved again (after refuseCommit(),
//                                     |       every commit fails with its reason until a
//                                     |       rollback)
//                                     | not saved, and the file could not be put back
//                                     v
//                                  Broken  (closed; the journal stays, and the next
//                                           opening puts the file back)
//
//   (1) the first change: a page changed or allocated, or the purge of a first read.
//
//   close() or abandon() from any state that is open ----> Closed
//
// checkState() (DatabaseFile.cpp, debug builds only) asserts what each state promises.
//
// A commit (or rollback) ends in one of four outcomes, each with its own code: saved (ok);
// not saved, the file as it was before (code::kWrite; still Writing); not saved and the file
// closed, its next opening puts it back as it was (code::kWriteClosed; Broken); the file
// closed, its next opening finds it as it was or with every change (code::kWriteUncertain;
// Broken).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/pagestore/OpenError.h"
#include "db/pagestore/Status.h"
#include "db/pagestore/PageCache.h"
#include "db/pagestore/PageObserver.h"

namespace db::pagestore {

class DatabaseFile {
 public:
  // Creates a file with its header, the master catalog on page 0 and the trees sys$tables,
  // sys$fields and sys$blob; the file stays in write transaction 1 until commit or close. It
  // is made under a partial name beside path (PartialNames.h) and takes path only when
  // place() is called after a commit, so a kill or power loss leaves no file at path or a
  // whole one; with Placement::AtFirstCommit the first commit (or close) that saves places it.
  // What has the name must be nothing or a database of this format that is not in use (else
  // the creation is refused, NotADatabase or InUse); it is replaced at placing. Closed or
  // abandoned before it was placed, the file goes.
  enum class Placement { AtFirstCommit, WhenPlaced };
  static std::unique_ptr<DatabaseFile> create(const std::string& path, OpenError& error,
                                              Placement placement = Placement::AtFirstCommit);
  // Gives a created file its name: the journal of its first commits and one of the file it
  // replaces go, the file takes the name, and the folder is flushed. Nothing for a file that
  // was opened or is placed already.
  Status place();
  // Opens an existing file: recovers from a journal left by an interrupted commit, checks
  // the header, loads the header values. With Links::Refuse a link at path is not followed;
  // with Access::ReadOnly the file is opened for reading alone (state ReadOnly).
  static std::unique_ptr<DatabaseFile> open(const std::string& path, OpenError& error,
                                            Links links = Links::Follow, Access access = Access::ReadWrite);

  ~DatabaseFile();  // closes when not yet closed (the outcome is lost; call close() to see it)

  Status commit();    // writes every changed page; clears the open-transaction flag
  Status rollback();  // flips this transaction's leaf entries and writes them; see the format
  Status close();     // commits, writes the next row ID, closes the file

  // Closes the file without writing anything more: what was not committed is lost, as if
  // the process had ended here (used when a new file could not be made, and by tests).
  void abandon();

  // --- Statements: all or nothing ---
  //
  // A statement (or a change through a cursor) that fails part-way puts back what it changed,
  // so that the transaction holds its earlier statements and nothing of the failed one.
  // beginStatement() marks the state; endStatement() keeps what changed since;
  // rollBackStatement() puts back the page images, the page count (pages allocated since are
  // dropped), the next row ID and the master root, after telling the observers
  // (statementRollingBack), which put back their own part. A page clean at the mark is put
  // back by dropping it from the cache (the file holds it as it was); only a page already
  // changed in the transaction is copied, at its first change after the mark: change() gives
  // a page's bytes only after that. Statements do not nest.
  void beginStatement();
  void endStatement();
  void rollBackStatement();
  bool inStatement() const;
  // A change that can neither be finished nor put back (rows a cursor held back could not be
  // written, while the rows they replace are deleted): the transaction can no longer be
  // saved. Commit fails with `why` until a rollback; closing then saves nothing.
  void refuseCommit(Status why);

  uint32_t takeRowId();  // returns the next row ID and increments the counter
  uint32_t nextRowId() const;  // the counter, not taken
  uint32_t transactionNumber() const;
  bool inWriteTransaction() const;
  const std::string& path() const;

  // --- Inspection and repair ---

  // Opens a file for reading only, even when its open-transaction flag is set and no
  // journal lies beside it (a file another program left in the middle of a change), so
  // that its structure can be checked. Nothing can be changed through it except the flag.
  // A symbolic link at path is not followed: the flag is cleared in the file named, never in
  // whatever a link there points to.
  static std::unique_ptr<DatabaseFile> openForInspection(const std::string& path, OpenError& error);
  // Clears the open-transaction flag of a file opened for inspection and flushes it, raising
  // the next row ID to `leastNextRowId` when it is lower (rows the interrupted change wrote
  // may carry IDs the header has not counted yet). Only for a repair that has found the
  // structure sound.
  Status clearOpenTransactionFlag(uint32_t leastNextRowId = 0);

  // The page-store half of create(): the file, its header and the empty master catalog
  // on page 0, in write transaction 1. create() adds the catalog trees.
  static std::unique_ptr<DatabaseFile> createEmpty(const std::string& path, OpenError& error, Placement placement);

  bool isOpen() const;
  // Ok when changes can be made and saved; otherwise code::kWrite with the reason (the file
  // could only be opened for reading, is open for inspection, or is closed).
  Status checkWritable() const;

  // --- Pages, for the table trees ---

  uint32_t pageCount() const;
  // The length of the header and the pages in use as of the last commit: the file may be
  // longer by the zero pages made ahead of them, which a copy of it does not need.
  uint64_t savedLength() const;
  // Holds page `number`: from the cache, or read (checked, and purged at its first read).
  // A PageRef must not outlive the DatabaseFile it came from.
  Status usePage(uint32_t number, PageRef& out);
  // Appends a zeroed page of `kind` whose lineage field is `lineage`, or its own number
  // when none is given; the new page is changed, and its bytes are writable.
  struct NewPage {
    PageRef page;
    PageBytes bytes;
  };
  NewPage allocatePage(uint32_t kind, std::optional<uint32_t> lineage);
  // The bytes of `page`, writable: the one way to change a page. It first records the change
  // in the current write transaction, beginning it if needed — the statement keeps what it
  // needs to put the page back, the page's summary goes, the change count rises (see the
  // statements above). The file must take changes (checkWritable()).
  PageBytes change(const PageRef& page);
  // The row ID counter when the current write transaction began: entries with a row ID at
  // or above it were written by this transaction.
  uint32_t firstRowIdOfTransaction() const;

  uint32_t masterRoot() const;  // root page of the master catalog
  void setMasterRoot(uint32_t page);  // reaches the header at commit

  void addObserver(PageObserver* observer);
  void removeObserver(PageObserver* observer);
  void notifyRearranging(uint32_t page, PageObserver* except = nullptr);
  void notifyRootMoved(uint32_t oldRoot, uint32_t newRoot);

  // Looks at page `number` in place (see InPlaceReads.h), without reading it into the cache:
  // when it is not cached, lies in the file as last committed, is sound, and its first read
  // would purge nothing, calls `look` with its image (valid only during the call) and returns
  // what `look` returns. False when the page has to be used instead: usePage then reads it,
  // checks it and tells what is wrong. `look` must not allocate or own anything.
  bool lookAtPage(uint32_t number, const std::function<bool(const uint8_t* image)>& look);
  // The live entries of table leaf `number`, looked at in place as lookAtPage looks at it, the
  // page's check and the count made in one pass over its entries. False when the page has to
  // be used instead, and when it is no table leaf.
  bool countLiveInPlace(uint32_t number, uint32_t* live);

  // --- Pages for the threads of a parallel scan (see sql/ParallelScan.h) ---

  // Holds page `number` when the cache has it, or when it waits changed in the transaction's
  // temporary file (then read back into the cache), without reading the file; empty otherwise.
  Status cachedPage(uint32_t number, PageRef& out);
  // Reads `count` whole pages from page `first` on, as the file holds them since the last
  // commit, into `into` (count × 8192 bytes), checking nothing. The one call that may run on
  // several threads at once, while the thread that owns the file waits: it reads only the file
  // and the page count of the last commit.
  Status readCommittedPages(uint32_t first, uint32_t count, uint8_t* into) const;
  // Whether the system holds `count` pages from page `first` on (those the file holds since the
  // last commit) in its cache now, so that reading them waits for no disk (false when it
  // cannot tell).
  bool committedPagesCached(uint32_t first, uint32_t count) const;

  // Summaries of table leaf pages (see PageSummary.h), kept while the page does not change:
  // the summary of a page (empty when none). A summary offered for a page changed in the
  // current transaction is not kept.
  std::string_view summary(uint32_t page) const;
  void keepSummary(uint32_t page, std::string_view summary);
  // How many times a page has been marked changed, or changes were undone (a rollback, a
  // statement put back), since the file was opened: what was read of a page while the count
  // stood at some value is still true while it stays there.
  uint64_t changeCount() const;
  // The same count without the purges of first reads: those take only entries deleted by
  // earlier transactions, which no scan or cursor gives, so what was read of the live rows
  // (their values, keys and row IDs) while this count stood at some value is still true
  // while it stays there, whatever pages are read meanwhile.
  uint64_t rowChangeCount() const;

  // For the structural check: the file's length as the file system tells it, and a page's
  // bytes as they stand (from the cache, or else the file), neither checked nor purged.
  Status measureLength(uint64_t* length) const;
  Status readPageImage(uint32_t number, uint8_t* image) const;
  // The first page from `number` on that may hold anything but zeros: a page the cache holds, a
  // page not saved yet, or one where the file has data. The pages before it lie in a hole of a
  // sparse file, so a walk of the file's pages takes the time of its data, not of its length.
  Status nextPageWithData(uint32_t number, uint32_t* page) const;

  // How many clean pages the cache keeps before it lets go of those it needs least.
  void setCacheLimit(size_t pages);
  size_t cachedPageCount() const;

  struct Impl;

 private:
  explicit DatabaseFile(std::unique_ptr<Impl> impl);
  static std::unique_ptr<DatabaseFile> openExisting(const std::string& path, bool inspection, Links links,
                                                    Access access, OpenError& error);
  std::unique_ptr<Impl> impl_;
};

}  // namespace db::pagestore
