// The page cache (see PageCache.h): an index by page number, a change list and intrusive
// lists of the pages nobody holds: the evictable ones in the order they go, and the changed
// ones in the order they may be spilled.
#include "db/pagestore/PageCache.h"

namespace db::pagestore {

// Holds page images by number and decides which can be given up. A page moves between three
// states: held (use count above 0), changed, and waiting in the eviction list, which it joins only
// when nobody holds it and no real change would be lost. Callers obtain an entry, fill its image,
// insert it, then use and release it; the last release or a cleared change list makes it
// evictable. The destructor frees what the index still holds, so no PageRef may outlive the cache.
PageCache::~PageCache() {
  for (const auto& [number, page] : index_) delete page;
}

CachedPage* PageCache::evictOldest() {
  CachedPage* victim = lru_.head;
  unlist(victim);
  if (victim->changed) {  // only its purge: made again at the commit, or when the page is read again
    forgetChange(victim);
    dropPurgeOf(victim->number);
  }
  index_.erase(victim->number);
  --size_;
  return victim;
}

void PageCache::trim() {
  while (size_ > limit_ && lru_.head) delete evictOldest();
}

CachedPage* PageCache::obtain() {
  if (size_ >= limit_ && lru_.head) return evictOldest();  // its image is overwritten next
  return new CachedPage;  // the image is read or built next: no need to zero it first
}

void PageCache::insert(CachedPage* page, uint32_t number, bool fromFile) {
  page->number = number;
  page->fresh = fromFile;
  index_[number] = page;
  ++size_;
}

void PageCache::discard(CachedPage* page) { delete page; }

void PageCache::use(CachedPage* page) {
  if (page->useCount++ == 0) unlist(page);
}

void PageCache::release(CachedPage* page) {
  if (--page->useCount != 0) return;
  if (page->doomed) return delete page;
  listUnheld(page);
  if (evictable(page)) trim();
}

void PageCache::listUnheld(CachedPage* page) {
  if (!evictable(page)) {
    append(spillable_, page);
  } else if (page->fresh) {
    prepend(lru_, page);
  } else {
    append(lru_, page);
  }
}

void PageCache::markChanged(CachedPage* page, bool purgeOnly) {
  if (page->changed) {
    if (!purgeOnly && page->purgeOnly) {
      page->purgeOnly = false;
      ++changedInMemory_;
    }
  } else {
    page->changed = true;
    page->purgeOnly = purgeOnly;
    page->changedIndex = changed_.size();
    changed_.push_back(page);
    ++changedCount_;
    changedInMemory_ += !purgeOnly;
  }
  if (page->list == &lru_ && !evictable(page)) {
    unlist(page);
    listUnheld(page);
  }
}

std::vector<CachedPage*> PageCache::changedPages() const {
  std::vector<CachedPage*> pages;
  pages.reserve(changedCount_);
  for (CachedPage* page : changed_)
    if (page) pages.push_back(page);
  return pages;
}

void PageCache::clearChanged() {
  for (CachedPage* page : changed_) {
    if (!page) continue;
    page->changed = false;
    page->purgeOnly = false;
    page->fresh = false;  // worth changing, so worth keeping
    if (page->useCount == 0 && page->list != &lru_) {  // a purge-only page keeps its place
      unlist(page);
      append(lru_, page);
    }
  }
  changed_.clear();
  changedCount_ = 0;
  changedInMemory_ = 0;
  droppedPurges_.clear();
  trim();
}

void PageCache::forget(CachedPage* page, bool purgeDropped) {
  unlist(page);
  if (page->changed) forgetChange(page);
  if (purgeDropped) dropPurgeOf(page->number);
  index_.erase(page->number);
  --size_;
  if (page->useCount == 0) {
    delete page;
  } else {
    page->doomed = true;
  }
}

void PageCache::takeSpillable(CachedPage* page) {
  unlist(page);
  const size_t changedIndex = page->changedIndex;
  forgetChange(page);
  page->changedIndex = changedIndex;  // for the caller to keep
  index_.erase(page->number);
  --size_;
}

void PageCache::putBackSpilled(CachedPage* page, uint32_t number, size_t changedIndex, uint64_t savepoint) {
  insert(page, number, false);
  page->changed = true;
  page->purgeOnly = false;
  page->savepoint = savepoint;
  page->changedIndex = changedIndex;
  changed_[changedIndex] = page;
  ++changedCount_;
  ++changedInMemory_;
}

void PageCache::dropPurgeOf(uint32_t number) {
  readSinceOpen_[number] = false;
  droppedPurges_.push_back(number);
}

void PageCache::setReadSinceOpen(uint32_t number) {
  // Grows by half as much again to keep resizes rare: number 100 with 80 flags gives 100 + 1 + 40
  // = 141.
  if (number >= readSinceOpen_.size()) readSinceOpen_.resize(size_t(number) + 1 + readSinceOpen_.size() / 2);
  readSinceOpen_[number] = true;
}

void PageCache::forgetChange(CachedPage* page) {
  changed_[page->changedIndex] = nullptr;
  --changedCount_;
  changedInMemory_ -= !page->purgeOnly;
  page->changed = false;
  page->purgeOnly = false;
}

void PageCache::append(PageList& list, CachedPage* page) {
  page->lruPrev = list.tail;
  page->lruNext = nullptr;
  (list.tail ? list.tail->lruNext : list.head) = page;
  list.tail = page;
  page->list = &list;
}

void PageCache::prepend(PageList& list, CachedPage* page) {
  page->lruPrev = nullptr;
  page->lruNext = list.head;
  (list.head ? list.head->lruPrev : list.tail) = page;
  list.head = page;
  page->list = &list;
}

void PageCache::unlist(CachedPage* page) {
  PageList* list = page->list;
  if (!list) return;
  (page->lruPrev ? page->lruPrev->lruNext : list->head) = page->lruNext;
  (page->lruNext ? page->lruNext->lruPrev : list->tail) = page->lruPrev;
  page->lruPrev = page->lruNext = nullptr;
  page->list = nullptr;
}

}  // namespace db::pagestore
