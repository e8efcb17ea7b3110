// Pages and write transactions of an open DatabaseFile: page access through the cache (with
// the check and the purge of a page's first read), allocation, marking changed, commit,
// rollback and close.
//
// A commit is atomic and costs two flushes. First the journal: the old image of every page it
// overwrites, the file's header and length before and after it, and a checksum of every page
// it writes; it is complete and flushed before the database is touched. Then the pages and the
// new header, its open-transaction flag clear, flushed together: once that flush returns the
// commit is saved, and the file is whole and current by itself. A power loss before leaves a
// header and pages that the next opening judges with the journal (Recovery.h). A commit that
// fails puts the file back from the journal at once; when even that fails, the file is closed
// (Broken) and its next opening puts it back. The journal's file stays between commits and
// goes when the database is closed.
//
// When a commit makes the file longer, it also writes zero pages ahead of the pages in use, so
// that the next commits write over blocks the file has: they are free pages, found again at
// opening as the zero pages at the end, and close cuts them off.
#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstring>
#include <numeric>
#include <utility>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/DatabaseFileImpl.h"
#include "db/pagestore/Journal.h"
#include "db/pagestore/OpenFiles.h"
#include "db/pagestore/PageLayout.h"

namespace db::pagestore {

using namespace db::format;

DatabaseFile::DatabaseFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  noteOpenFile(impl_.get(), impl_->path);
}

DatabaseFile::~DatabaseFile() {
  ignoreStatus(close(), "a destructor has nobody to tell; callers that need the outcome close first");
  noteClosedFile(impl_.get());  // also for a file an opening gave up before it was open
}

void DatabaseFile::Impl::loadHeader() {
  transaction = bytes::get32(diskHeader + kHeaderTransaction) + 1;
  nextRowId = bytes::get32(diskHeader + kHeaderNextRowId);
  masterRoot = bytes::get32(diskHeader + kHeaderMasterRoot);
  firstRowIdOfTransaction = nextRowId;
  uint64_t pages = diskLength < kHeaderSize ? 0 : (diskLength - kHeaderSize) / kPageSize;
  diskPageCount = pageCount = uint32_t(std::min<uint64_t>(pages, kNoPage));
}

bool DatabaseFile::isOpen() const { return pagestore::isOpen(impl_->state); }
uint32_t DatabaseFile::takeRowId() { return impl_->nextRowId++; }
uint32_t DatabaseFile::nextRowId() const { return impl_->nextRowId; }
uint32_t DatabaseFile::transactionNumber() const { return impl_->transaction; }
bool DatabaseFile::inWriteTransaction() const { return impl_->state == State::Writing; }
const std::string& DatabaseFile::path() const { return impl_->path; }
uint32_t DatabaseFile::pageCount() const { return impl_->pageCount; }
uint32_t DatabaseFile::firstRowIdOfTransaction() const { return impl_->firstRowIdOfTransaction; }
uint32_t DatabaseFile::masterRoot() const { return impl_->masterRoot; }
void DatabaseFile::setMasterRoot(uint32_t page) { impl_->masterRoot = page; }
void DatabaseFile::setCacheLimit(size_t pages) { impl_->cache->setLimit(pages); }
size_t DatabaseFile::cachedPageCount() const { return impl_->cache->size(); }

Status DatabaseFile::checkWritable() const {
  const std::string& path = impl_->path;
  switch (impl_->state) {
    case State::Reading:
      if (impl_->mayChange()) return Status::ok();
      return Status::error(code::kWrite, "The database file " + path + " has taken the " +
                                             std::to_string(kMostTransactions) +
                                             " changes its format can count; no more can be saved in it");
    case State::Writing: return Status::ok();
    case State::ReadOnly:
      return Status::error(code::kWrite, "The database file " + path + " can only be read; changes cannot be saved");
    case State::Inspection: return Status::error(code::kWrite, "The database file " + path + " is open for inspection only");
    case State::Broken:
      return Status::error(code::kWrite, "The database file " + path +
                                             " was closed after a commit that could not be put back; open it again");
    case State::Closed: break;
  }
  return Status::error(code::kWrite, "The database file " + path + " is closed");
}

Status DatabaseFile::usePage(uint32_t number, PageRef& out) {
  Impl& s = *impl_;
  if (!pagestore::isOpen(s.state)) return Status::error(code::kRead, "The database file " + s.path + " is closed");
  if (number >= s.pageCount) return page::damaged(number, "it lies beyond the end of the file");
  if (!s.spillFailure.isOk()) return std::exchange(s.spillFailure, Status());
  if (CachedPage* cached = s.cache->find(number)) {
    s.cache->reused(cached);
    out = PageRef(s.cache.get(), cached);
    return Status::ok();
  }
  s.spillPastBudget();
  if (s.spill.find(number)) {
    CachedPage* back = nullptr;
    DB_RETURN_IF_ERROR(s.takeBackSpilled(number, &back));
    out = PageRef(s.cache.get(), back);
    return Status::ok();
  }
  CachedPage* fresh = s.cache->obtain();  // in no index yet: its bytes are filled here
  size_t got = 0;
  Status status = s.file->readAt(pageOffset(number), fresh->bytes_, kPageSize, &got);
  if (status && got != kPageSize)
    status = Status::error(code::kRead, "Page " + std::to_string(number) + " could not be read in full");
  if (status) status = page::validate(fresh->image(), number, s.pageCount);
  if (!status) {
    s.cache->discard(fresh);
    return status;
  }
  s.cache->insert(fresh, number, true);
  out = PageRef(s.cache.get(), fresh);
  if (!s.cache->readSinceOpen(number)) {
    s.cache->setReadSinceOpen(number);
    // The purge is recorded after it, and only when it took something: until this call
    // returns nobody else sees the page, it was as the file holds it (the statement puts a
    // purge back by forgetting the page, so keeps no copy of it), and what was read of it
    // before is out of date from the change count raised here on.
    if (s.mayChange() && page::kind(fresh->image()) == kTableLeaf &&
        page::purgeDeleted(fresh->bytes_, s.transaction))
      s.markChanged(fresh, true);
  }
  return Status::ok();
}

Status DatabaseFile::cachedPage(uint32_t number, PageRef& out) {
  Impl& s = *impl_;
  out = PageRef();
  if (!pagestore::isOpen(s.state)) return Status::ok();
  if (CachedPage* cached = s.cache->find(number)) {
    out = PageRef(s.cache.get(), cached);
  } else if (s.spill.find(number)) {
    CachedPage* back = nullptr;
    DB_RETURN_IF_ERROR(s.takeBackSpilled(number, &back));
    out = PageRef(s.cache.get(), back);
  }
  return Status::ok();
}

Status DatabaseFile::readCommittedPages(uint32_t first, uint32_t count, uint8_t* into) const {
  const Impl& s = *impl_;
  if (!pagestore::isOpen(s.state)) return Status::error(code::kRead, "The database file " + s.path + " is closed");
  if (uint64_t(first) + count > s.diskPageCount)
    return page::damaged(first, "it lies beyond the end of the file as last saved");
  size_t got = 0;
  DB_RETURN_IF_ERROR(s.file->readAt(pageOffset(first), into, size_t(count) * kPageSize, &got));
  if (got != size_t(count) * kPageSize) {
    const uint32_t cut = first + uint32_t(got / kPageSize);
    return Status::error(code::kRead, "Page " + std::to_string(cut) + " could not be read in full");
  }
  return Status::ok();
}

bool DatabaseFile::committedPagesCached(uint32_t first, uint32_t count) const {
  const Impl& s = *impl_;
  if (!pagestore::isOpen(s.state) || first >= s.diskPageCount) return false;
  return s.file->cached(pageOffset(first), size_t(std::min(count, s.diskPageCount - first)) * kPageSize);
}

DatabaseFile::NewPage DatabaseFile::allocatePage(uint32_t kind, std::optional<uint32_t> lineage) {
  Impl& s = *impl_;
  s.spillPastBudget();
  uint32_t number = s.pageCount++;
  CachedPage* fresh = s.cache->obtain();  // in no index yet: its bytes are made here
  std::memset(fresh->bytes_, 0, kPageSize);
  bytes::put32(fresh->bytes_ + kPageKind, kind);
  bytes::put32(fresh->bytes_ + kPageLineage, lineage.value_or(number));
  s.cache->insert(fresh, number, false);
  s.cache->setReadSinceOpen(number);
  PageRef ref(s.cache.get(), fresh);
  s.markChanged(fresh, false);
  return NewPage{std::move(ref), PageBytes(fresh->bytes_)};
}

PageBytes DatabaseFile::change(const PageRef& page) {
  impl_->markChanged(page.page_, false);
  return PageBytes(page.page_->bytes_);
}

void DatabaseFile::Impl::markChanged(CachedPage* page, bool purgeOnly) {
  assert(takesChanges(state) && "pages change only in a file that takes changes (checkWritable)");
  if (statement.active && !purgeOnly) keepForStatement(page);
  if (takesChanges(state)) state = State::Writing;  // the tree layer asks checkWritable() before it changes pages
  ++changes;
  if (!purgeOnly) ++rowChanges;
  cache->markChanged(page, purgeOnly);
  summaries.drop(page->number);
  checkState();
}

// What each state of DatabaseFile.h's drawing promises, asserted where the state moves.
void DatabaseFile::Impl::checkState() const {
  [[maybe_unused]] const bool open = pagestore::isOpen(state);
  assert(open == (file != nullptr));
  assert(open || (!statement.active && observers.empty()));
  assert(!statement.active || takesChanges(state));
  // Outside Writing nothing waits to be saved, and no commit is refused.
  [[maybe_unused]] const bool nothingToSave = !cache->hasChanges() && cache->droppedPurges().empty() && spill.empty();
  assert(!open || state == State::Writing || (nothingToSave && unfinished.isOk()));
}

// --- Statements ---

// A page's first real change since the statement's mark: what putting it back needs. Pages
// allocated since the mark are dropped instead, and a page changed again is kept already.
void DatabaseFile::Impl::keepForStatement(CachedPage* page) {
  if (page->savepoint == statement.serial || page->number >= statement.pageCount) return;
  page->savepoint = statement.serial;
  SavedPage saved{page->number, page->changed && page->purgeOnly, nullptr};
  if (page->changed && !page->purgeOnly) {  // no longer as the file holds it: copied
    saved.image = std::make_unique<uint8_t[]>(kPageSize);
    std::memcpy(saved.image.get(), page->image(), kPageSize);
  }
  statement.pages.push_back(std::move(saved));
}

void DatabaseFile::beginStatement() {
  Impl& s = *impl_;
  assert(!s.statement.active);
  s.statement.active = true;
  ++s.statement.serial;
  s.statement.pageCount = s.pageCount;
  s.statement.nextRowId = s.nextRowId;
  s.statement.masterRoot = s.masterRoot;
  s.statement.state = s.state;
  for (PageObserver* observer : s.observers) observer->statementBegins();
}

void DatabaseFile::endStatement() {
  impl_->statement.active = false;
  impl_->statement.pages.clear();
}

bool DatabaseFile::inStatement() const { return impl_->statement.active; }

void DatabaseFile::rollBackStatement() {
  Impl& s = *impl_;
  if (!s.statement.active) return;
  ++s.changes;  // pages are put back as they were
  ++s.rowChanges;
  // Cursors let go of their pages first: pages are put back or dropped under them.
  std::vector<PageObserver*> listening = s.observers;
  for (PageObserver* observer : listening) observer->statementRollingBack();
  // A page clean at the mark is dropped: the file holds it as it was (and a page changed
  // only by the purge of its first read is read, and purged, again).
  for (const Impl::SavedPage& saved : s.statement.pages) s.putBackStatementPage(saved);
  for (uint32_t number = s.statement.pageCount; number < s.pageCount; ++number) {
    if (CachedPage* allocated = s.cache->find(number)) s.cache->forget(allocated, false);
    s.spill.drop(number);
  }
  s.pageCount = s.statement.pageCount;
  s.nextRowId = s.statement.nextRowId;
  s.masterRoot = s.statement.masterRoot;
  // Reading again when nothing is left to save (a purge made meanwhile and dropped by the
  // cache is made again by the commit, so it counts).
  if (s.statement.state == State::Reading && !s.cache->hasChanges() && s.spill.empty() &&
      s.cache->droppedPurges().empty())
    s.state = State::Reading;
  endStatement();
  s.checkState();
}

void DatabaseFile::refuseCommit(Status why) {
  if (impl_->unfinished.isOk()) impl_->unfinished = std::move(why);
  impl_->checkState();
}

std::string_view DatabaseFile::summary(uint32_t page) const {
  return pagestore::isOpen(impl_->state) ? impl_->summaries.find(page) : std::string_view();
}

uint64_t DatabaseFile::changeCount() const { return impl_->changes; }
uint64_t DatabaseFile::rowChangeCount() const { return impl_->rowChanges; }

void DatabaseFile::keepSummary(uint32_t page, std::string_view summary) {
  const CachedPage* cached = impl_->cache->find(page);
  if (!pagestore::isOpen(impl_->state) || (cached && cached->changed) || impl_->spill.find(page)) return;
  impl_->summaries.expectPages(impl_->pageCount);
  impl_->summaries.keep(page, summary);
}

namespace {

// Calls look(image, page count, transaction, first read) on page `number` mapped in place,
// within the guard, when lookAtPage may look at it there, and returns its answer; false when
// the page has to be used instead.
template <typename Look>
bool lookInPlace(DatabaseFile::Impl& s, uint32_t number, Look look) {
  if (!pagestore::isOpen(s.state) || number >= s.diskPageCount || s.cache->find(number) || s.spill.find(number))
    return false;
  if (!s.window) s.window = std::make_unique<PageWindow>(*s.file);
  const uint8_t* image = s.window->page(number, s.diskLength);
  if (!image) return false;
  // The purge of a first read changes the page: such a page is read into the cache.
  const bool firstRead = s.mayChange() && !s.cache->readSinceOpen(number);
  const uint32_t transaction = s.transaction, pages = s.pageCount;
  return readGuarded([&] { return look(image, pages, transaction, firstRead); });
}

}  // namespace

bool DatabaseFile::lookAtPage(uint32_t number, const std::function<bool(const uint8_t* image)>& look) {
  return lookInPlace(*impl_, number, [&](const uint8_t* image, uint32_t pages, uint32_t transaction, bool firstRead) {
    if (!page::isSound(image, pages)) return false;
    if (firstRead && page::kind(image) == kTableLeaf && page::hasPurgeable(image, transaction)) return false;
    return look(image);
  });
}

bool DatabaseFile::countLiveInPlace(uint32_t number, uint32_t* live) {
  return lookInPlace(*impl_, number, [&](const uint8_t* image, uint32_t pages, uint32_t transaction, bool firstRead) {
    page::LeafTally tally;
    if (!page::tallyTableLeaf(image, pages, transaction, &tally) || (firstRead && tally.purgeable)) return false;
    *live = tally.live;
    return true;
  });
}

Status DatabaseFile::nextPageWithData(uint32_t number, uint32_t* page) const {
  const Impl& s = *impl_;
  *page = number;
  if (!pagestore::isOpen(s.state) || number >= s.diskPageCount) return Status::ok();
  uint64_t at = 0;
  DB_RETURN_IF_ERROR(s.file->nextData(pageOffset(number), &at));
  const uint64_t dataPage = at < kHeaderSize ? 0 : (at - kHeaderSize) / kPageSize;
  const uint32_t end = uint32_t(std::min<uint64_t>(dataPage, s.diskPageCount));
  while (*page < end && !s.cache->find(*page)) ++*page;
  return Status::ok();
}

uint64_t DatabaseFile::savedLength() const { return pageOffset(impl_->diskPageCount); }

Status DatabaseFile::measureLength(uint64_t* length) const {
  if (!pagestore::isOpen(impl_->state)) return Status::error(code::kRead, "The database file " + impl_->path + " is closed");
  return impl_->file->size(length);
}

Status DatabaseFile::readPageImage(uint32_t number, uint8_t* image) const {
  const Impl& s = *impl_;
  if (!pagestore::isOpen(s.state) || number >= s.pageCount) return page::damaged(number, "it lies beyond the end of the file");
  if (const CachedPage* cached = s.cache->find(number)) {
    std::memcpy(image, cached->image(), kPageSize);
    return Status::ok();
  }
  if (const SpilledPage* spilled = s.spill.find(number)) return s.spill.read(*spilled, image);
  size_t got = 0;
  DB_RETURN_IF_ERROR(s.file->readAt(pageOffset(number), image, kPageSize, &got));
  if (got != kPageSize) return Status::error(code::kRead, "Page " + std::to_string(number) + " could not be read in full");
  return Status::ok();
}

void DatabaseFile::addObserver(PageObserver* observer) { impl_->observers.push_back(observer); }

void DatabaseFile::removeObserver(PageObserver* observer) {
  auto& list = impl_->observers;
  list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}

void DatabaseFile::notifyRearranging(uint32_t page, PageObserver* except) {
  for (PageObserver* observer : impl_->observers)
    if (observer != except) observer->pageRearranging(page);
}

void DatabaseFile::notifyRootMoved(uint32_t oldRoot, uint32_t newRoot) {
  for (PageObserver* observer : impl_->observers) observer->rootMoved(oldRoot, newRoot);
}

// --- Write transactions ---

void DatabaseFile::Impl::endTransaction() {
  ++transaction;
  state = State::Reading;
  firstRowIdOfTransaction = nextRowId;
  checkState();
}

Status DatabaseFile::commit() {
  if (!impl_->unfinished.isOk()) return impl_->unfinished;
  // A file that is no longer open saves nothing: saying "saved" would pass for a result.
  if (!isOpen()) return checkWritable();
  if (impl_->state != State::Writing) return impl_->placeIfDue();  // only a writable file gets there
  DB_RETURN_IF_ERROR(impl_->commitChanges());
  return impl_->placeIfDue();
}

Status DatabaseFile::Impl::placeIfDue() {
  if (placeAt.empty() || !placeAtCommit || state != State::Reading) return Status::ok();
  return place();
}

// The pages the commit writes, in the order of their numbers: every changed page of the cache
// and of the spill file, and every page whose purge went with it when the cache let it go.
// Their chain runs in the order they were changed, the dropped purges last.
std::vector<CommitPage> DatabaseFile::Impl::pagesToWrite() {
  std::vector<CommitPage> pages;
  for (CachedPage* cached : cache->changedPages())
    pages.push_back({cached->number, kNoPage, cached, nullptr, cached->changedIndex});
  for (const auto& [number, spilled] : spill.pages()) pages.push_back({number, kNoPage, nullptr, &spilled, spilled.changedIndex});
  for (uint32_t number : cache->droppedPurges()) {
    const CachedPage* cached = cache->find(number);
    if (!(cached && cached->changed) && !spill.find(number))  // read and purged again since: listed above
      pages.push_back({number, kNoPage, nullptr, nullptr, SIZE_MAX});
  }
  std::sort(pages.begin(), pages.end(), [](const CommitPage& a, const CommitPage& b) {
    return a.number < b.number || (a.number == b.number && a.changedIndex < b.changedIndex);
  });
  pages.erase(std::unique(pages.begin(), pages.end(), [](const CommitPage& a, const CommitPage& b) { return a.number == b.number; }),
              pages.end());
  std::vector<size_t> changeOrder(pages.size());
  std::iota(changeOrder.begin(), changeOrder.end(), size_t(0));
  std::stable_sort(changeOrder.begin(), changeOrder.end(),
                   [&pages](size_t a, size_t b) { return pages[a].changedIndex < pages[b].changedIndex; });
  uint32_t previous = kNoPage;
  for (size_t i : changeOrder) {
    pages[i].previousChanged = previous;
    previous = pages[i].number;
    // Stamped by the commit into pages already changed, outside any statement; no summary
    // or kept row reads these header words.
    if (pages[i].cached) setChainFields(pages[i].cached->bytes_, pages[i].previousChanged);
  }
  return pages;
}

void DatabaseFile::Impl::setChainFields(uint8_t* image, uint32_t previousChanged) const {
  bytes::put32(image + kPageTransaction, transaction);
  bytes::put32(image + kPageNextChanged, previousChanged);
}

// The image the commit writes for `page`: the cached one, or in `scratch` the spilled one or
// one made again from the file by the purge of a first read.
Status DatabaseFile::Impl::imageToWrite(const CommitPage& page, std::vector<uint8_t>& scratch, const uint8_t** image) {
  if (page.cached) {
    *image = page.cached->image();
    return Status::ok();
  }
  scratch.resize(kPageSize);
  if (page.spilled) {
    DB_RETURN_IF_ERROR(spill.read(*page.spilled, scratch.data()));
  } else {
    size_t got = 0;
    DB_RETURN_IF_ERROR(file->readAt(pageOffset(page.number), scratch.data(), kPageSize, &got));
    if (got != kPageSize) return Status::error(code::kRead, "Page " + std::to_string(page.number) + " could not be read in full");
    DB_RETURN_IF_ERROR(page::validate(scratch.data(), page.number, pageCount));
    (void)page::purgeDeleted(scratch.data(), transaction);  // it was purged before, so it is again
  }
  setChainFields(scratch.data(), page.previousChanged);
  *image = scratch.data();
  return Status::ok();
}

Status DatabaseFile::Impl::commitChanges() {
  const std::vector<CommitPage> pages = pagesToWrite();
  if (pages.empty()) {  // nothing changed: nothing is written, and the number is used again
    state = State::Reading;
    firstRowIdOfTransaction = nextRowId;
    checkState();
    return Status::ok();
  }
  JournalHeader record;
  record.salt = transaction ^ uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
  record.fileLength = pageOffset(diskPageCount);
  std::memcpy(record.header, diskHeader, kHeaderSize);
  record.newLength = pageOffset(pageCount);
  std::memcpy(record.newHeader, diskHeader, kHeaderSize);
  bytes::put32(record.newHeader + kHeaderTransaction, transaction);
  bytes::put32(record.newHeader + kHeaderOpenFlag, 0);
  bytes::put32(record.newHeader + kHeaderNextRowId, nextRowId);
  bytes::put32(record.newHeader + kHeaderMasterRoot, masterRoot);
  for (const CommitPage& page : pages) record.pageRecords += page.number < diskPageCount;
  record.checksums = uint32_t(pages.size());
  Status status = writeJournal(pages, record);
  if (!status) {
    ignoreStatus(journal->remove(), "the database was not touched: a journal left behind is incomplete, "
                                    "or holds the file's own images and puts back nothing new");
    return Status::error(code::kWrite, "The changes could not be saved (" + status.message() +
                                           "); the file is as it was before them");
  }
  bool headerWritten = false;
  status = writeCommit(pages, record.newHeader, &headerWritten);
  if (!status) return recoverAfterFailedCommit(status, headerWritten);
  std::memcpy(diskHeader, record.newHeader, kHeaderSize);
  diskPageCount = pageCount;
  cache->clearChanged();
  endSpill();
  endTransaction();
  return Status::ok();
}

// The journal of the commit: the old image of every page it overwrites and the checksum of
// every page it writes, flushed before the file is touched.
Status DatabaseFile::Impl::writeJournal(const std::vector<CommitPage>& pages, const JournalHeader& record) {
  if (!journal) journal = std::make_unique<JournalWriter>(*fs, journalPathFor(path));
  // With the rest of the header's disk sector: the header write may garble all of it.
  JournalHeader withSector = record;
  size_t got = 0;
  if (diskPageCount > 0)
    DB_RETURN_IF_ERROR(file->readAt(kHeaderSize, withSector.firstSectorRest, sizeof withSector.firstSectorRest, &got));
  DB_RETURN_IF_ERROR(journal->begin(withSector));
  std::vector<uint8_t> scratch;
  for (const CommitPage& page : pages) {
    if (page.number < diskPageCount) DB_RETURN_IF_ERROR(journal->addPageFrom(*file, page.number));
    const uint8_t* image = nullptr;
    DB_RETURN_IF_ERROR(imageToWrite(page, scratch, &image));
    journal->addChecksum(page.number, image);
  }
  return journal->finish();
}

// Pages made ahead when the file grows, so that the next commits write over blocks the file
// already has: a flush of a file that grows costs about twice one that does not. An eighth of
// the pages in use, at least 16 (128 KB) and at most kMostPagesAhead (2 MB), so a copy taken
// while the file is open carries little more than its pages; the first growth of an opening
// makes none, so a file created, or saved once, is exactly its pages.
uint32_t DatabaseFile::Impl::pagesAhead() {
  if (!grownSinceOpen) {
    grownSinceOpen = true;
    return 0;
  }
  return std::clamp<uint32_t>(pageCount / 8, 16, kMostPagesAhead);
}

// Writes the commit into the file and flushes it, all at once: zero pages ahead of the pages
// in use when the file grows, the pages, and the header that makes the commit whole.
// *headerWritten tells whether the header's write was made (or tried): from then on a failure
// leaves open whether the commit reached the disk.
Status DatabaseFile::Impl::writeCommit(const std::vector<CommitPage>& pages, const uint8_t* newHeader,
                                       bool* headerWritten) {
  *headerWritten = false;
  const uint64_t fileLength = std::max(diskLength, pageOffset(pageCount));
  const uint32_t ahead = pageOffset(pageCount) > diskLength ? pagesAhead() : 0;
  if (ahead > 0) {
    const std::vector<uint8_t> zeros(size_t(std::min<uint32_t>(ahead, 64)) * kPageSize);
    for (uint32_t done = 0; done < ahead; done += uint32_t(zeros.size() / kPageSize)) {
      const size_t bytes = std::min<size_t>(zeros.size(), size_t(ahead - done) * kPageSize);
      DB_RETURN_IF_ERROR(file->writeAt(pageOffset(pageCount + done), zeros.data(), bytes));
    }
  }
  std::vector<uint8_t> scratch;
  for (const CommitPage& page : pages) {
    const uint8_t* image = nullptr;
    DB_RETURN_IF_ERROR(imageToWrite(page, scratch, &image));
    DB_RETURN_IF_ERROR(file->writeAt(pageOffset(page.number), image, kPageSize));
  }
  *headerWritten = true;
  // Only the words a commit changes (transaction, flag, next row ID, master root) are written.
  DB_RETURN_IF_ERROR(file->writeAt(kHeaderCommitWords, newHeader + kHeaderCommitWords, kHeaderCommitWordsSize));
  DB_RETURN_IF_ERROR(file->flush());
  diskLength = ahead > 0 ? pageOffset(pageCount + ahead) : fileLength;
  return Status::ok();
}

Status DatabaseFile::Impl::recoverAfterFailedCommit(const Status& cause, bool headerWritten) {
  Status restored = journal->restore(*file);
  if (restored) restored = journal->remove();
  std::string failed = "The changes could not be saved (" + cause.message() + ")";
  if (restored) {
    diskLength = pageOffset(diskPageCount);  // putting it back cut the pages made ahead
    return Status::error(code::kWrite, failed + "; the file is as it was before them");
  }
  closeFile(State::Broken);
  std::string notBack = " and the file could not be put back (" + restored.message() + "); it was closed, and opening it again";
  if (headerWritten)
    return Status::error(code::kWriteUncertain, failed + notBack + " finds it either as it was before them or with all of them");
  return Status::error(code::kWriteClosed, failed + notBack + " puts it back as it was before them");
}

Status DatabaseFile::rollback() {
  if (!isOpen()) return checkWritable();
  if (impl_->state != State::Writing) return Status::ok();
  ++impl_->changes;  // the transaction's rows are flipped
  ++impl_->rowChanges;
  Status flipped = impl_->flipEntriesOfTransaction();
  if (!flipped) {  // a part is flipped: only a rollback that flips the rest may be saved
    impl_->unfinished = Status::error(code::kWrite, "The changes could not be rolled back (" + flipped.message() +
                                                        "); the file is as it was before them; roll back again");
    return impl_->unfinished;
  }
  impl_->unfinished = Status();  // whatever could not be finished is undone now
  for (PageObserver* observer : impl_->observers) observer->transactionRolledBack(impl_->transaction);
  return impl_->commitChanges();
}

// Entries written by this transaction end deleted, entries it deleted come back; interior
// entries are structure, not rows, and stay as they are. A flipped entry belongs to no
// transaction, so flipping a page again changes nothing.
//
// The flip writes without marking: it only touches pages already changed in the transaction
// (their statement copy is not wanted, as no statement is under way, and their summaries are
// gone), and rollback() raised the change count once for all of them.
void DatabaseFile::Impl::flipEntries(uint8_t* image) const {
  if (!page::isLeaf(page::kind(image))) return;
  uint32_t current = transaction & kEntryTransactionMask;
  uint8_t* area = page::data(image);
  uint32_t end = page::used(image);
  for (uint32_t offset = 0; offset < end; offset += page::entryLength(area + offset)) {
    uint8_t* entry = area + offset;
    if (page::entryTransaction(entry) != current) continue;
    bool writtenNow = page::rowId(entry) >= firstRowIdOfTransaction;
    page::setStatus(entry, writtenNow ? kDeleted : kLive, 0);
  }
}

Status DatabaseFile::Impl::flipEntriesOfTransaction() {
  assert(!statement.active);
  for (CachedPage* cached : cache->changedPages()) flipEntries(cached->bytes_);
  return flipSpilledEntries();
}

Status DatabaseFile::close() {
  Impl& s = *impl_;
  if (!pagestore::isOpen(s.state)) return Status::ok();
  s.announceClosing();  // cursors write their deferred rows before the last commit
  Status status = commit();
  if (status && takesChanges(s.state)) status = s.finishFile();
  // Broken by a commit that could not put it back, the file needs its journal; otherwise
  // the journal is stale and goes with it: the file is whole and flushed without it.
  if (pagestore::isOpen(s.state) && s.journal)
    ignoreStatus(s.journal->remove(), "the last commit finished: a journal left behind no longer matches the header");
  s.closeFile(State::Closed);
  return status;
}

// Before the file is let go: the header takes the next row ID, and the pages made ahead go,
// so that a closed file is exactly its pages.
Status DatabaseFile::Impl::finishFile() {
  bool changed = false;
  if (nextRowId != bytes::get32(diskHeader + kHeaderNextRowId)) {
    uint8_t word[4];
    bytes::put32(word, nextRowId);
    DB_RETURN_IF_ERROR(file->writeAt(kHeaderNextRowId, word, sizeof word));
    changed = true;
  }
  if (diskLength > pageOffset(diskPageCount)) {
    DB_RETURN_IF_ERROR(file->resize(pageOffset(diskPageCount)));
    changed = true;
  }
  return changed ? file->flush() : Status::ok();
}

void DatabaseFile::Impl::announceClosing() {
  std::vector<PageObserver*> listening = observers;  // observers leave the list as they hear it
  for (PageObserver* observer : listening) observer->fileClosing();
}

Status DatabaseFile::place() { return impl_->place(); }

Status DatabaseFile::Impl::place() {
  Impl& s = *this;
  if (s.placeAt.empty()) return Status::ok();
  if (s.state != State::Reading) return Status::error(code::kWrite, "A new database takes its name only once it is saved: " + s.placeAt);
  // The journal of the first commits and a journal of a file replaced never meet the new file
  // under its name.
  if (s.journal) DB_RETURN_IF_ERROR(s.journal->remove());
  s.journal.reset();
  DB_RETURN_IF_ERROR(s.fs->remove(journalPathFor(s.placeAt)));
  DB_RETURN_IF_ERROR(s.fs->syncDirectoryOf(s.placeAt));
  DB_RETURN_IF_ERROR(s.fs->rename(s.path, s.placeAt));
  s.path = std::exchange(s.placeAt, std::string());
  noteOpenFile(&s, s.path);
  return s.fs->syncDirectoryOf(s.path);
}

void DatabaseFile::abandon() {
  if (pagestore::isOpen(impl_->state)) impl_->closeFile(State::Closed);
}

// Observers hear of the closing once the file no longer takes changes, so whatever they
// still hold back is dropped, and they let go of their pages.
void DatabaseFile::Impl::closeFile(State closed) {
  state = closed;
  noteClosedFile(this);
  statement.active = false;
  statement.pages.clear();
  announceClosing();
  observers.clear();
  summaries.clear();
  window.reset();
  journal.reset();  // its file stays: it is stale, or the next opening needs it
  endSpill();
  if (file) file->close();
  file.reset();
  if (!placeAt.empty()) {  // a creation that did not finish
    ignoreStatus(fs->remove(journalPathFor(path)), "a part-made journal left behind has a hidden name");
    ignoreStatus(fs->remove(path), "a part-made file left behind has a hidden name and never takes the database's");
    placeAt.clear();
  }
  cache->setLimit(0);  // frees every page nobody holds, and each held one as it is released
  checkState();
}

Status DatabaseFile::clearOpenTransactionFlag(uint32_t leastNextRowId) {
  Impl& s = *impl_;
  if (s.state != State::Inspection)
    return Status::error(code::kWrite, "The open-transaction flag can only be cleared on a file opened for inspection");
  uint8_t words[kHeaderFlagWordsSize];  // the flag, then the next row ID
  uint8_t* const nextRowId = words + (kHeaderNextRowId - kHeaderFlagWords);
  std::memcpy(nextRowId, s.diskHeader + kHeaderNextRowId, 4);
  bytes::put32(words + (kHeaderOpenFlag - kHeaderFlagWords), 0);
  if (bytes::get32(nextRowId) < leastNextRowId) bytes::put32(nextRowId, leastNextRowId);
  DB_RETURN_IF_ERROR(s.file->writeAt(kHeaderFlagWords, words, sizeof words));
  DB_RETURN_IF_ERROR(s.file->flush());
  std::memcpy(s.diskHeader + kHeaderFlagWords, words, sizeof words);
  s.nextRowId = bytes::get32(nextRowId);
  return Status::ok();
}

}  // namespace db::pagestore
