// The page cache (see PageCache.h): an index by page number, a change list and an
// intrusive list of evictable pages in the order they go.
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
  CachedPage* victim = lruHead_;
  lruRemove(victim);
  if (victim->changed) {  // only its purge: made again at the commit, or when the page is read again
    forgetChange(victim);
    readSinceOpen_[victim->number] = false;
    droppedPurges_.push_back(victim->number);
  }
  index_.erase(victim->number);
  --size_;
  return victim;
}

void PageCache::trim() {
  while (size_ > limit_ && lruHead_) delete evictOldest();
}

CachedPage* PageCache::obtain() {
  // At the limit, one page leaves here and one enters in insert(), so the size stays level. With
  // every page held or really changed, the cache grows past the limit until a later trim().
  if (size_ >= limit_ && lruHead_) return evictOldest();  // its image is overwritten next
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
  if (page->useCount++ == 0 && page->inLru) lruRemove(page);
}

void PageCache::release(CachedPage* page) {
  if (--page->useCount != 0) return;
  if (page->doomed) return delete page;
  if (!evictable(page)) return;
  if (page->fresh)
    lruPrepend(page);
  else
    lruAppend(page);
  // Over the limit, a fresh page just put at the head is the first to go, so `page` may already be
  // deleted on return.
  trim();
}

void PageCache::markChanged(CachedPage* page, bool purgeOnly) {
  if (page->changed) {
    // The flag only ever goes from true to false here: a later purge does not turn a real change
    // back into a droppable one.
    if (!purgeOnly) page->purgeOnly = false;
    if (page->inLru && !evictable(page)) lruRemove(page);
    return;
  }
  page->changed = true;
  page->purgeOnly = purgeOnly;
  page->changedIndex = changed_.size();
  changed_.push_back(page);
  ++changedCount_;
  if (page->inLru && !evictable(page)) lruRemove(page);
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
    if (page->useCount == 0 && !page->inLru) lruAppend(page);
  }
  changed_.clear();
  changedCount_ = 0;
  droppedPurges_.clear();
  // Must come last: evicting earlier would delete pages the change list still points to.
  trim();
}

void PageCache::forget(CachedPage* page, bool purgeDropped) {
  if (page->inLru) lruRemove(page);
  if (page->changed) forgetChange(page);
  if (purgeDropped) {
    readSinceOpen_[page->number] = false;
    droppedPurges_.push_back(page->number);
  }
  index_.erase(page->number);
  --size_;
  if (page->useCount == 0) {
    delete page;
  } else {
    page->doomed = true;
  }
}

void PageCache::setReadSinceOpen(uint32_t number) {
  // Grows by half as much again to keep resizes rare: number 100 with 80 flags gives 100 + 1 + 40
  // = 141.
  if (number >= readSinceOpen_.size()) readSinceOpen_.resize(size_t(number) + 1 + readSinceOpen_.size() / 2);
  readSinceOpen_[number] = true;
}

void PageCache::forgetChange(CachedPage* page) {
  // The slot is emptied, not erased, so the changedIndex of the later pages stays right.
  changed_[page->changedIndex] = nullptr;
  --changedCount_;
  page->changed = false;
  page->purgeOnly = false;
}

void PageCache::lruAppend(CachedPage* page) {
  page->lruPrev = lruTail_;
  page->lruNext = nullptr;
  (lruTail_ ? lruTail_->lruNext : lruHead_) = page;
  lruTail_ = page;
  page->inLru = true;
}

void PageCache::lruPrepend(CachedPage* page) {
  page->lruPrev = nullptr;
  page->lruNext = lruHead_;
  (lruHead_ ? lruHead_->lruPrev : lruTail_) = page;
  lruHead_ = page;
  page->inLru = true;
}

void PageCache::lruRemove(CachedPage* page) {
  (page->lruPrev ? page->lruPrev->lruNext : lruHead_) = page->lruNext;
  (page->lruNext ? page->lruNext->lruPrev : lruTail_) = page->lruPrev;
  page->lruPrev = page->lruNext = nullptr;
  page->inLru = false;
}

}  // namespace db::pagestore
