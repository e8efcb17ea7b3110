// Insertion into a tree: an entry goes into its leaf when it fits; otherwise the page is
// split at the insertion point in one of three layouts, and separators for the new pages
// go into the parent just after the entry that leads to the split page, splitting it in
// turn, up to the root. A root that splits first grows a level: a new interior page whose
// only entry (empty key) leads to the old root.
//
// Everything that can fail is checked by prepareInsert before the first byte changes
// (new separators must fit in a page; a split may not make the tree deeper than kMaxDepth;
// the catalog entry that records a tree's root must be found); insertPrepared itself only works on pages it holds and pages it allocates.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/PageLayout.h"
#include "db/tree/Walker.h"

namespace db::tree {

using namespace db::format;
namespace page = pagestore::page;

namespace {

enum class Layout { Fits, TailMoves, EntryAndTailMove, EachAlone };

Layout chooseLayout(uint32_t a, uint32_t b, uint32_t t) {
  if (a + b + t <= kPageCapacity) return Layout::Fits;
  if (a + b <= kPageCapacity) return Layout::TailMoves;          // the entry stays after the first A bytes
  if (b + t <= kPageCapacity) return Layout::EntryAndTailMove;   // entry and tail share a new page
  return Layout::EachAlone;                                       // tail and entry get a page each
}

std::string_view bytesAt(const uint8_t* area, uint32_t offset, uint32_t length) {
  return std::string_view(reinterpret_cast<const char*>(area + offset), length);
}

// How many rows a separator leads to: the entries of a leaf, or the sum of the counts of
// an interior page's separators (the field holds at most 65535).
uint16_t countOf(const uint8_t* area, uint32_t begin, uint32_t end, uint32_t pageKind) {
  uint32_t count = 0;
  for (uint32_t offset = begin; offset < end; offset += page::entryLength(area + offset))
    count += pageKind == kInterior ? bytes::get16(area + offset + kInteriorCount) : 1;
  return uint16_t(std::min<uint32_t>(count, 0xFFFF));
}

std::string makeSeparator(uint16_t count, uint32_t child, std::string_view key, uint32_t transaction) {
  std::string entry(kInteriorKey, '\0');
  auto* p = reinterpret_cast<uint8_t*>(entry.data());
  bytes::put16(p + kEntryLength, uint16_t(kInteriorKey + key.size()));
  page::setStatus(p, kLive, transaction);
  bytes::put16(p + kInteriorCount, count);
  bytes::put32(p + kInteriorChild, child);
  entry.append(key);
  return entry;
}

}  // namespace

// The key of the first entry in area[begin, end): what the separator of a page holding
// those entries carries.
std::string Walker::firstKeyIn(const uint8_t* area, uint32_t begin, uint32_t pageKind) const {
  std::string_view entry = bytesAt(area, begin, page::entryLength(area + begin));
  if (pageKind == kInterior) return std::string(interiorKey(entry));
  std::string key;
  tree::leafKey(pageKind, *keys_, entry, key);
  return key;
}

Status Walker::prepareInsert(std::string_view entry) {
  catalogPage_.reset();
  const Level& leaf = stack_.back();
  uint32_t used = page::used(leaf.page.image());
  uint32_t a = leaf.offset, b = uint32_t(entry.size()), t = used - a;
  Layout layout = chooseLayout(a, b, t);
  if (layout == Layout::Fits) return Status::ok();
  // A split may climb to the root and grow the tree a level, past what a reader accepts.
  // Only keys so long that an interior page holds a single separator build trees this deep
  // (each row they split off then deepens the tree by one).
  if (stack_.size() >= kMaxDepth)
    return Status::error(code::kRowTooLarge, "The table's keys are too long for it to take more rows");
  if (layout != Layout::EntryAndTailMove) {  // the tail's separator comes from a neighbour's key
    std::string tailKey = firstKeyIn(leaf.page.data(), a, leafKind());
    if (tailKey.size() > kMaxKeyLength)
      return Status::error(code::kRowTooLarge, "A neighbouring row's key is too large to become a separator");
  }
  if (tree_.master) return Status::ok();
  bool found = false;
  TreeRef recorded;
  DB_RETURN_IF_ERROR(findCatalogEntry(*file_, tree_.name, &found, &recorded, &catalogPage_, &catalogOffset_));
  if (!found || recorded.root != tree_.root)
    return Status::error(code::kDamaged, "The catalog no longer names tree " + tree_.name);
  return Status::ok();
}

void Walker::insertPrepared(std::string_view entry, pagestore::PageObserver* inserter, bool* split) {
  inserter_ = inserter;
  uint32_t pagesBefore = file_->pageCount();
  insertAt(0, stack_.back().offset, entry);
  *split = file_->pageCount() != pagesBefore;
  catalogPage_.reset();
  insertedAt_ = file_->changeCount();
}

void Walker::growRoot() {
  uint32_t oldRoot = stack_.front().page.number();
  auto [root, made] = file_->allocatePage(kInterior, std::nullopt);
  uint8_t* first = made.data();
  bytes::put16(first + kEntryLength, uint16_t(kInteriorKey));
  page::setStatus(first, kLive, file_->transactionNumber());
  bytes::put32(first + kInteriorChild, oldRoot);
  page::setUsed(made.image(), kInteriorKey);
  tree_.root = root.number();
  if (tree_.master) {
    file_->setMasterRoot(root.number());
  } else {
    bytes::put32(file_->change(catalogPage_).data() + catalogOffset_ + kCatalogRoot, root.number());
  }
  stack_.insert(stack_.begin(), Level{std::move(root), 0});
  file_->notifyRootMoved(oldRoot, tree_.root);
}

std::vector<Walker::Level> Walker::pathAbove(size_t fromBottom) const {
  return std::vector<Level>(stack_.begin(), stack_.end() - 1 - ptrdiff_t(fromBottom));
}

// Puts back a path saved by pathAbove. Roots grown since sit on top of it; each leads to
// the one below through its first entry.
void Walker::restorePathAbove(size_t fromBottom, const std::vector<Level>& saved) {
  size_t above = stack_.size() - 1 - fromBottom;
  size_t grown = above - saved.size();
  for (size_t i = 0; i < grown; ++i) {
    stack_[i].offset = 0;
    if (i > 0) {
      pagestore::PageRef child;
      // A root grown during this insertion is a changed page, so it is in the cache.
      [[maybe_unused]] Status held = file_->usePage(page::child(stack_[i - 1].page.data()), child);
      assert(held.isOk());
      stack_[i].page = std::move(child);
    }
  }
  std::copy(saved.begin(), saved.end(), stack_.begin() + ptrdiff_t(grown));
}

void Walker::insertAt(size_t fromBottom, uint32_t a, std::string_view entry) {
  Level& here = level(fromBottom);
  file_->notifyRearranging(here.page.number(), inserter_);
  const uint32_t t = page::used(here.page.image()) - a;
  const Layout layout = chooseLayout(a, uint32_t(entry.size()), t);
  if (layout == Layout::Fits) return insertInPlace(here, a, entry);
  if (fromBottom == stack_.size() - 1) growRoot();
  const Split split = beginSplit(fromBottom, a, entry);
  switch (layout) {
    case Layout::TailMoves: return splitTailMoves(fromBottom, split);
    case Layout::EntryAndTailMove: return splitEntryAndTailMove(fromBottom, split);
    case Layout::EachAlone: return splitEachAlone(fromBottom, split);
    case Layout::Fits: break;
  }
}

void Walker::insertInPlace(Level& here, uint32_t a, std::string_view entry) {
  const pagestore::PageBytes changed = file_->change(here.page);
  uint8_t* area = changed.data();
  const uint32_t used = page::used(changed.image()), b = uint32_t(entry.size());
  std::memmove(area + a + b, area + a, used - a);
  std::memcpy(area + a, entry.data(), b);
  page::setUsed(changed.image(), used + b);
  here.offset = a;
}

// The split page keeps its first A bytes. It changes unless nothing follows them (then the
// entry goes elsewhere: a row appended to a full leaf starts the next one).
Walker::Split Walker::beginSplit(size_t fromBottom, uint32_t a, std::string_view entry) {
  const pagestore::PageRef& old = level(fromBottom).page;
  Split split{old, page::kind(old.image()), page::lineage(old.image()), a, page::used(old.image()) - a, entry, {}};
  if (split.t > 0) split.changed = file_->change(split.old);
  return split;
}

// A new page of the split page's kind and lineage holding `first`, then `second`.
pagestore::PageRef Walker::newPage(const Split& split, std::string_view first, std::string_view second) {
  auto [fresh, made] = file_->allocatePage(split.kind, split.lineage);
  first.copy(reinterpret_cast<char*>(made.data()), first.size());
  second.copy(reinterpret_cast<char*>(made.data()) + first.size(), second.size());
  page::setUsed(made.image(), uint32_t(first.size() + second.size()));
  return fresh;
}

// The split page keeps only its first A bytes; the rest is zeroed.
void Walker::keepFront(const Split& split) {
  if (split.t == 0) return;
  std::memset(split.changed->data() + split.a, 0, split.t);
  page::setUsed(split.changed->image(), split.a);
}

// The separator leading to a page made by a split: the key of its first entry, the count of
// what it holds.
std::string Walker::separatorOf(const pagestore::PageRef& made) const {
  const uint32_t kind = page::kind(made.image()), used = page::used(made.image());
  return makeSeparator(countOf(made.data(), 0, used, kind), made.number(), firstKeyIn(made.data(), 0, kind),
                       file_->transactionNumber());
}

// Inserts `separator` into the parent of level `fromBottom`, just after the entry that leads
// to the split page.
void Walker::insertSeparator(size_t fromBottom, std::string_view separator) {
  const size_t parent = fromBottom + 1;
  const Level& up = level(parent);
  insertAt(parent, up.offset + page::entryLength(up.page.data() + up.offset), separator);
}

// The tail moves to a new page; the entry stays after the first A bytes (there is a tail: the
// entry and it would fit otherwise).
void Walker::splitTailMoves(size_t fromBottom, const Split& split) {
  pagestore::PageRef tail = newPage(split, split.tail());
  uint8_t* area = split.changed->data();
  const uint32_t b = uint32_t(split.entry.size());
  std::memcpy(area + split.a, split.entry.data(), b);
  if (split.t > b) std::memset(area + split.a + b, 0, split.t - b);
  page::setUsed(split.changed->image(), split.a + b);
  std::vector<Level> path = pathAbove(fromBottom);
  insertSeparator(fromBottom, separatorOf(tail));
  restorePathAbove(fromBottom, path);
  level(fromBottom) = Level{split.old, split.a};
}

// The entry and the tail after it move to a new page together.
void Walker::splitEntryAndTailMove(size_t fromBottom, const Split& split) {
  pagestore::PageRef moved = newPage(split, split.entry, split.tail());
  keepFront(split);
  insertSeparator(fromBottom, separatorOf(moved));
  level(fromBottom) = Level{moved, 0};
}

// The tail and the entry get a new page each. The tail's separator goes in first, then the
// entry's just before it: both follow the split page's separator, and the path ends on the
// entry's.
void Walker::splitEachAlone(size_t fromBottom, const Split& split) {
  pagestore::PageRef tail = newPage(split, split.tail());
  pagestore::PageRef alone = newPage(split, split.entry);
  keepFront(split);
  std::vector<Level> path = pathAbove(fromBottom);
  insertSeparator(fromBottom, separatorOf(tail));
  restorePathAbove(fromBottom, path);
  insertSeparator(fromBottom, separatorOf(alone));
  level(fromBottom) = Level{alone, 0};
}

}  // namespace db::tree
