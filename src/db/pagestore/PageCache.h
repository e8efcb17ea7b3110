// The page cache of one open file: page images found in O(1) by page number, the list of
// pages changed in the current write transaction (in the order they were changed), and
// eviction of pages nobody needs.
//
// Invariants: a page is in the index at most once, and the index holds the cached pages only;
// a changed page is never evicted unless its only change is the purge of its first read (the
// page is then counted as not yet read, so its next read purges it the same way, and its
// number is kept among the dropped purges, which the commit makes again from the file), and
// leaves the cache otherwise only through takeSpillable(), unheld, for the spill file; a
// page that was read since the file was opened, and kept, is never purged again; a page with
// a use count above 0 is never evicted, so its image stays where a holder sees it (a page
// forgotten while held leaves the index at once and is freed at its last release). Eviction
// starts only once the cache holds more than its limit.
//
// Changed pages nobody holds sit in a second list, least recently used first, so that a
// transaction that changes more pages than its budget can move the oldest of them to its
// temporary file (SpillFile.h): takeSpillable() gives one out of the cache, its change
// and all, and putBackSpilled() takes it in again as it was, at its place in the change order.
//
// Evictable pages sit in one list, taken from its head. A page used again since it was read
// joins at the tail (least recently used first); a page read from the file and not used
// again since joins at the head, so it is the first to go. A scan of a table larger than the
// cache thus keeps the pages that came first instead of pushing every page out in turn, and
// the next scan finds those again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/pagestore/Format.h"

namespace db::pagestore {

struct CachedPage;

// An intrusive list of cache pages (through CachedPage::lruPrev and lruNext).
struct PageList {
  CachedPage* head = nullptr;
  CachedPage* tail = nullptr;
};

// The page's bytes are reached read-only; only the page store writes them (DatabaseFile::change
// and the few places of its own that fill, put back or stamp an image: see DatabaseFile.cpp).
struct CachedPage {
  uint32_t number = 0;
  uint32_t useCount = 0;
  bool changed = false;
  bool purgeOnly = false;  // changed, but only by the purge at its first read
  PageList* list = nullptr;  // the list it sits in: evictable, or changed and not held
  bool fresh = false;  // read from the file and not used again since
  bool doomed = false;  // forgotten while held: freed at its last release
  uint64_t savepoint = 0;  // the statement savepoint that keeps this page's earlier state
  size_t changedIndex = 0;  // position in the changed list while changed
  CachedPage* lruPrev = nullptr;
  CachedPage* lruNext = nullptr;
  const uint8_t* image() const { return bytes_; }

 private:
  friend class DatabaseFile;
  alignas(8) uint8_t bytes_[format::kPageSize];
};

// The bytes of a held page, to be changed: made only by DatabaseFile::change() and
// allocatePage(), which record the change first. Valid while the page is held.
class PageBytes {
 public:
  uint8_t* image() const { return image_; }
  uint8_t* data() const { return image_ + format::kPageHeaderSize; }

 private:
  friend class DatabaseFile;
  explicit PageBytes(uint8_t* image) : image_(image) {}
  uint8_t* image_;
};

class PageCache {
 public:
  explicit PageCache(size_t limit) : limit_(limit) {}
  ~PageCache();
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  CachedPage* find(uint32_t number) const {
    const auto found = index_.find(number);
    return found == index_.end() ? nullptr : found->second;
  }
  // A page entry to read or build a new image in (not yet in the index): the first evictable
  // page to go when the cache is full, a new one otherwise. Its image holds no meaning yet.
  CachedPage* obtain();
  // Adds a page; `fromFile` when its image was just read from the file.
  void insert(CachedPage* page, uint32_t number, bool fromFile);
  void discard(CachedPage* page);  // gives back an entry from obtain() that was not inserted

  void use(CachedPage* page);
  void release(CachedPage* page);
  // A page found in the cache when it was asked for: it has proved worth keeping.
  void reused(CachedPage* page) { page->fresh = false; }

  // Records a change. A purge-only change can be dropped by eviction; a later real change
  // makes the page stay until it is written.
  void markChanged(CachedPage* page, bool purgeOnly);
  std::vector<CachedPage*> changedPages() const;  // in the order they were first changed
  // Pages whose only change, the purge of their first read, went with them when they were
  // evicted, in the order they went; a page read and purged again since may be among them.
  const std::vector<uint32_t>& droppedPurges() const { return droppedPurges_; }
  void clearChanged();  // after they have been written, the dropped purges too
  bool hasChanges() const { return changedCount_ > 0; }
  // Changed pages in the cache, not counting those whose only change is the purge of their first read.
  size_t changedInMemory() const { return changedInMemory_; }

  // The changed page nobody has held for the longest, still in the cache; nullptr when every
  // changed page is held. takeSpillable() then takes it out of the cache (no longer counted
  // among the changes) for the caller to free once its image is safe elsewhere.
  CachedPage* spillable() const { return spillable_.head; }
  void takeSpillable(CachedPage* page);
  // Takes a page in again that takeSpillable() gave out, changed, at `changedIndex` of the
  // change order, with the statement savepoint it had.
  void putBackSpilled(CachedPage* page, uint32_t number, size_t changedIndex, uint64_t savepoint);
  // A page whose only change, the purge of its first read, goes while it is not in the cache.
  void dropPurgeOf(uint32_t number);

  // Takes a page out of the cache, change and all, as eviction does (`purgeDropped`: its only
  // change before was the purge of its first read, which goes with it as with eviction). A
  // page still held stays where its holders see it until the last of them lets go.
  void forget(CachedPage* page, bool purgeDropped);

  bool readSinceOpen(uint32_t number) const { return number < readSinceOpen_.size() && readSinceOpen_[number]; }
  void setReadSinceOpen(uint32_t number);

  size_t size() const { return size_; }
  void setLimit(size_t limit) {
    limit_ = limit;
    trim();
  }

 private:
  bool evictable(const CachedPage* page) const {
    return page->useCount == 0 && (!page->changed || page->purgeOnly);
  }
  void append(PageList& list, CachedPage* page);
  void prepend(PageList& list, CachedPage* page);
  void unlist(CachedPage* page);  // out of the list it sits in, if any
  void listUnheld(CachedPage* page);  // a page nobody holds, into the list it belongs in
  void forgetChange(CachedPage* page);
  CachedPage* evictOldest();  // the least recently used evictable page, out of the cache
  void trim();                // evicts while the cache holds more than its limit

  size_t limit_;
  size_t size_ = 0;
  std::unordered_map<uint32_t, CachedPage*> index_;  // by page number: as large as the cache, not the file
  std::vector<bool> readSinceOpen_;          // by page number
  std::vector<CachedPage*> changed_;         // change order; nullptr where a change was dropped
  std::vector<uint32_t> droppedPurges_;
  size_t changedCount_ = 0;
  size_t changedInMemory_ = 0;
  PageList lru_;        // evictable, least recently used first
  PageList spillable_;  // changed for real and not held, least recently used first
};

// A held page: the page stays in the cache, at the same address, while a PageRef to it
// exists. Copying takes one more use; destruction gives it back. Its bytes are read-only:
// DatabaseFile::change() gives them writable once it has recorded the change.
class PageRef {
 public:
  PageRef() = default;
  PageRef(PageCache* cache, CachedPage* page) : cache_(cache), page_(page) { cache_->use(page_); }
  PageRef(const PageRef& other) : cache_(other.cache_), page_(other.page_) {
    if (page_) cache_->use(page_);
  }
  PageRef(PageRef&& other) noexcept : cache_(other.cache_), page_(other.page_) { other.page_ = nullptr; }
  PageRef& operator=(PageRef other) noexcept {
    std::swap(cache_, other.cache_);
    std::swap(page_, other.page_);
    return *this;
  }
  ~PageRef() { reset(); }

  void reset() {
    if (page_) cache_->release(page_);
    page_ = nullptr;
  }
  explicit operator bool() const { return page_ != nullptr; }
  uint32_t number() const { return page_->number; }
  const uint8_t* image() const { return page_->image(); }
  const uint8_t* data() const { return page_->image() + format::kPageHeaderSize; }

 private:
  friend class DatabaseFile;
  PageCache* cache_ = nullptr;
  CachedPage* page_ = nullptr;
};

}  // namespace db::pagestore
