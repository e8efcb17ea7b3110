// Moving through a tree: descents by key or down the leftmost path, stepping through the
// leaf entries in key order, and finding where a key is inserted. Every page entered is
// checked: its kind must fit the tree, an interior page must hold entries, the path may
// not revisit a page or grow deeper than kMaxDepth, and one walk may not enter more pages
// than the file has (so a tree whose pages are shared by several parents cannot make a
// scan run on and on). A leaf entered through its summary is checked when its page is read.
#include "db/tree/Walker.h"

#include <algorithm>
#include <cstring>

#include "db/pagestore/PageLayout.h"
#include "db/tree/LeafReading.h"
#include "db/tree/RowItems.h"

namespace db::tree {

using namespace db::format;
namespace page = pagestore::page;

bool Walker::holdsPage(uint32_t number) const {
  for (const Level& level : stack_)
    if (level.page ? level.page.number() == number : level.summaryPage == number) return true;
  return false;
}

std::string_view Walker::entry() const { return entryAt(stack_.back().image(), stack_.back().offset); }

const uint8_t* Walker::entryBytes() const { return page::data(stack_.back().image()) + stack_.back().offset; }

uint8_t* Walker::changeEntry() { return file_->change(stack_.back().page).data() + stack_.back().offset; }

namespace {

bool isInterior(const Walker::Level& level) { return level.page && page::kind(level.page.image()) == kInterior; }

// The offset of the last entry of a page's data area (0 when it has none), found by hopping
// over the entries' lengths: much cheaper than comparing a key with each of them.
uint32_t lastEntryOffset(const uint8_t* image) {
  uint32_t last = 0;
  for (uint32_t offset = 0, end = page::used(image); offset < end; offset += page::entryLength(page::data(image) + offset))
    last = offset;
  return last;
}

}  // namespace

Status Walker::enter(uint32_t number, bool summaryAllowed) {
  if (stack_.size() >= kMaxDepth) return page::damaged(number, "its tree is deeper than a sound tree can be");
  if (holdsPage(number)) return page::damaged(number, "its tree leads back to it (a loop)");
  if (++pagesEntered_ > file_->pageCount()) return page::damaged(number, "its tree reaches pages more than once");
  const bool withSummary = summaryAllowed && summaries_ && leafKind() == kTableLeaf;
  if (withSummary) {
    // A summary kept, or one made from the page looked at in place, saves reading the page;
    // where none would pay, a copy of the image looked at does.
    char made[kLargestSummary];
    size_t size = 0;
    std::shared_ptr<uint8_t[]> copy;
    if (file_->summary(number).empty()) copy.reset(new uint8_t[kPageSize]);  // before the look, which must not allocate
    if (copy && file_->lookAtPage(number, [&](const uint8_t* image) {
          if (page::kind(image) != kTableLeaf) return false;
          size = summarizeInto(image, made, sizeof made);
          if (size == 0) std::memcpy(copy.get(), image, kPageSize);
          return true;
        })) {
      if (size == 0) {
        stack_.push_back(Level(Level::OwnCopy{}, std::move(copy), file_->changeCount(), number));
        return Status::ok();
      }
      file_->keepSummary(number, std::string_view(made, size));
      if (file_->summary(number).empty()) {  // not kept: this walk has its own copy
        stack_.push_back(Level(std::string_view(made, size), file_->changeCount(), number));
        return Status::ok();
      }
    }
    if (const std::string_view summary = file_->summary(number); !summary.empty()) {
      stack_.push_back(Level(summary, file_->changeCount(), number));
      stack_.back().kept = true;
      return Status::ok();
    }
  }
  pagestore::PageRef ref;
  DB_RETURN_IF_ERROR(file_->usePage(number, ref));
  uint32_t kind = page::kind(ref.image());
  if (kind != kInterior && kind != leafKind()) return page::damaged(number, "its kind does not belong in its tree");
  if (kind == kInterior && page::used(ref.image()) == 0) return page::damaged(number, "it is an interior page without entries");
  if (withSummary) {
    char made[kLargestSummary];
    const size_t size = summarizeInto(ref.image(), made, sizeof made);
    if (size > 0) file_->keepSummary(number, std::string_view(made, size));
  }
  stack_.push_back(Level{std::move(ref), 0});
  return Status::ok();
}

Status Walker::materializeLeaf() {
  Level& leaf = stack_.back();
  if (leaf.page) return Status::ok();
  pagestore::PageRef ref;
  DB_RETURN_IF_ERROR(file_->usePage(leaf.summaryPage, ref));
  const uint32_t usedWhenRead = !leaf.ownImage ? summarizedUsed(leaf.summary) : page::used(leaf.image());
  if (page::kind(ref.image()) != kTableLeaf || page::used(ref.image()) != usedWhenRead)
    return page::damaged(leaf.summaryPage, "it no longer holds what it held when it was read");
  // The copy of the summary or image stays while the walker is on this leaf, for views into it.
  leaf.page = std::move(ref);
  return Status::ok();
}

uint32_t Walker::levelUsed(const Level& level) const {
  const uint8_t* image = level.image();
  return image ? page::used(image) : summarizedUsed(level.summary);
}

void Walker::stepPast(Level& level) const {
  if (const uint8_t* image = level.image()) {
    level.offset += page::entryLength(page::data(image) + level.offset);
    return;
  }
  ++level.index;
  level.offset = level.index < summarizedEntries(level.summary) ? summarizedOffset(level.summary, level.index)
                                                                : summarizedUsed(level.summary);
}

std::optional<SummaryEntry> Walker::currentSummaryEntry() const {
  const Level& leaf = stack_.back();
  if (leaf.image()) return std::nullopt;
  return SummaryEntry(leaf.summary, leaf.index);
}

uint8_t Walker::currentStatus() const {
  if (const uint8_t* image = stack_.back().image()) return page::status(page::data(image) + stack_.back().offset);
  return currentSummaryEntry()->status();
}

uint32_t Walker::currentRowId() const {
  if (const uint8_t* image = stack_.back().image()) return page::rowId(page::data(image) + stack_.back().offset);
  return currentSummaryEntry()->rowId();
}

void Walker::currentKey(std::string& out, bool* available) const {
  if (available) *available = true;
  auto summarized = currentSummaryEntry();
  if (!summarized) return tree::leafKey(leafKind(), *keys_, entry(), out);
  for (uint8_t column : *keys_) {
    if (!summarized->leftOut(column)) continue;
    out.clear();
    if (available) *available = false;
    return;
  }
  tree::leafKey(leafKind(), *keys_, summarized->image(), out);
}

Status Walker::readCurrentKey(std::string& out) {
  bool available = true;
  currentKey(out, &available);
  if (!inSummary() && leafKind() == kTableLeaf && !itemsSound(entry())) return damagedRow(entry());
  if (available) return Status::ok();
  DB_RETURN_IF_ERROR(materializeLeaf());
  currentKey(out);
  return Status::ok();
}

Status Walker::descendFirstChildren() {
  while (isInterior(stack_.back())) {
    const Level& top = stack_.back();
    DB_RETURN_IF_ERROR(enter(page::child(top.page.data() + top.offset), true));
  }
  return Status::ok();
}

Status Walker::descendFromTop(const std::string_view* key, bool summaryAllowed) {
  stack_.clear();
  pagesEntered_ = 0;
  Status status = enter(tree_.root, summaryAllowed);
  while (status && isInterior(stack_.back())) {
    Level& top = stack_.back();
    const uint8_t* image = top.page.image();
    uint32_t chosen = 0;
    // The last separator below the key; an equal separator leads into the child before it.
    // Separators lie in key order: a halving search over their offsets finds it.
    if (key) {
      collectOffsets(image);
      const auto notBelow = std::partition_point(offsets_.begin(), offsets_.end(), [&](uint32_t offset) {
        return compareKeys(interiorKey(entryAt(image, offset)), *key) < 0;
      });
      if (notBelow != offsets_.begin()) chosen = *(notBelow - 1);
    }
    top.offset = chosen;
    status = enter(page::child(top.page.data() + chosen), summaryAllowed);
  }
  if (!status) stack_.clear();
  return status;
}

Status Walker::descendLeftmost() { return descendFromTop(nullptr, true); }

Status Walker::descendToKey(std::string_view key) {
  // The leaf is read as a page, not summarized: a seek reads only the few entries it halves to.
  DB_RETURN_IF_ERROR(descendFromTop(&key, false));
  return skipEntriesBelow(key);
}

Status Walker::advance(bool step, bool* found) {
  *found = false;
  if (stack_.empty()) return Status::ok();
  {
    Level& leaf = stack_.back();
    if (step && leaf.offset < levelUsed(leaf)) stepPast(leaf);
  }
  while (stack_.back().offset >= levelUsed(stack_.back())) {
    stack_.pop_back();  // the leaf is done: on to the parent's next child
    while (!stack_.empty()) {
      Level& up = stack_.back();
      up.offset += page::entryLength(up.page.data() + up.offset);
      if (up.offset < page::used(up.page.image())) break;
      stack_.pop_back();
    }
    if (stack_.empty()) return Status::ok();
    Status status = enter(page::child(stack_.back().page.data() + stack_.back().offset), true);
    if (status) status = descendFirstChildren();
    if (!status) {
      stack_.clear();
      return status;
    }
  }
  // A summary or own copy that went stale since the leaf was entered (its page changed: a
  // status, since entries that move are announced first) gives way to the page.
  Level& leaf = stack_.back();
  if (!leaf.page && file_->changeCount() != leaf.changes) {
    if (leaf.kept && file_->summary(leaf.summaryPage) == leaf.summary) {
      leaf.changes = file_->changeCount();  // other pages changed, not this one
    } else {
      Status status = materializeLeaf();
      if (!status) {
        stack_.clear();
        return status;
      }
    }
  }
  *found = true;
  return Status::ok();
}

void Walker::collectOffsets(const uint8_t* image) {
  offsets_.clear();
  for (uint32_t offset = 0, end = page::used(image); offset < end; offset += page::entryLength(page::data(image) + offset))
    offsets_.push_back(offset);
}

Status Walker::skipEntriesBelow(std::string_view key) {
  Level& leaf = stack_.back();
  const uint8_t* image = leaf.page.image();
  collectOffsets(image);
  Status damaged;
  const auto notBelow = std::partition_point(offsets_.begin(), offsets_.end(), [&](uint32_t offset) {
    const std::string_view entry = entryAt(image, offset);
    if (leafKind() == kTableLeaf && !itemsSound(entry)) {
      if (damaged.isOk()) damaged = damagedRow(entry);
      return false;
    }
    tree::leafKey(leafKind(), *keys_, entry, scratch_);
    return compareKeys(scratch_, key) < 0;
  });
  DB_RETURN_IF_ERROR(damaged);
  leaf.offset = notBelow != offsets_.end() ? *notBelow : page::used(image);
  return Status::ok();
}

Status Walker::seekLive(std::string_view key, bool* found, bool* equal) {
  *equal = false;
  DB_RETURN_IF_ERROR(descendToKey(key));
  for (bool step = false;; step = true) {
    DB_RETURN_IF_ERROR(advance(step, found));
    if (!*found) break;
    if (currentStatus() != kLive) continue;
    DB_RETURN_IF_ERROR(readCurrentKey(scratch_));
    int order = compareKeys(scratch_, key);
    if (order < 0) continue;
    *equal = order == 0;
    break;
  }
  return Status::ok();
}

// Whether the walker stands on the tree's last entry, on a path it can tell is the tree's:
// nothing changed since its own insertion, the path begins at the root, each page's entry on it
// is the page's last and leads to the next page on it. Moves since that insertion (which
// change no page) leave it on entries, so the tests read sound offsets.
bool Walker::standsAtTreeEnd() const {
  if (stack_.empty() || insertedAt_ != file_->changeCount()) return false;
  if (!stack_.front().page || stack_.front().page.number() != tree_.root) return false;
  for (size_t i = 0; i < stack_.size(); ++i) {
    const Level& level = stack_[i];
    if (!level.page) return false;
    const uint32_t used = page::used(level.page.image());
    if (level.offset >= used || level.offset + page::entryLength(level.page.data() + level.offset) != used) return false;
    if (i + 1 < stack_.size() && (!stack_[i + 1].page || page::child(level.page.data() + level.offset) != stack_[i + 1].page.number()))
      return false;
  }
  return true;
}

Status Walker::findInsertionPoint(std::string_view key, bool* equalLive) {
  *equalLive = false;
  if (standsAtTreeEnd()) {
    // The last entry has the tree's largest key: a key past it goes at the end, and has no
    // equal anywhere. What a descent would find, as separators are at most the keys after them.
    Level& leaf = stack_.back();
    tree::leafKey(leafKind(), *keys_, entry(), scratch_);
    if (compareKeys(scratch_, key) < 0) {
      leaf.offset = page::used(leaf.page.image());
      return Status::ok();
    }
  }
  DB_RETURN_IF_ERROR(descendFromTop(&key, false));
  Level& leaf = stack_.back();
  const uint8_t* image = leaf.page.image();
  uint32_t end = page::used(image);
  leaf.offset = 0;
  if (end > 0) {  // a key past the last entry's goes at the end
    tree::leafKey(leafKind(), *keys_, entryAt(image, lastEntryOffset(image)), scratch_);
    if (compareKeys(scratch_, key) < 0) leaf.offset = end;
  }
  while (leaf.offset < end) {
    std::string_view entry = entryAt(image, leaf.offset);
    tree::leafKey(leafKind(), *keys_, entry, scratch_);
    if (compareKeys(scratch_, key) >= 0) break;
    leaf.offset += uint32_t(entry.size());
  }
  // Entries with this key follow the insertion point, perhaps into the next leaves.
  Walker probe = *this;
  for (bool step = false;; step = true) {
    bool found = false;
    DB_RETURN_IF_ERROR(probe.advance(step, &found));
    if (!found) break;
    DB_RETURN_IF_ERROR(probe.readCurrentKey(probe.scratch_));
    if (probe.scratch_ != key) break;
    if (probe.currentStatus() == kLive) {
      *equalLive = true;
      break;
    }
  }
  return Status::ok();
}

Status findCatalogEntry(pagestore::DatabaseFile& file, std::string_view name, bool* found, TreeRef* tree,
                        pagestore::PageRef* page, uint32_t* offset) {
  static const KeyColumns kNoKeyColumns;
  *found = false;
  Walker walker(file, TreeRef{file.masterRoot(), true, ""}, kNoKeyColumns);
  DB_RETURN_IF_ERROR(walker.descendLeftmost());
  bool more = false;
  for (bool step = false;; step = true) {
    DB_RETURN_IF_ERROR(walker.advance(step, &more));
    if (!more) break;
    std::string_view entry = walker.entry();
    const auto* bytes = reinterpret_cast<const uint8_t*>(entry.data());
    if (page::status(bytes) != kLive) continue;
    std::string_view entryName = entry.substr(kCatalogName, bytes::get32(bytes + kCatalogNameLength));
    if (!namesEqualIgnoringCase(entryName, name)) continue;
    *found = true;
    *tree = TreeRef{bytes::get32(bytes + kCatalogRoot), false, std::string(entryName)};
    if (page) *page = walker.leafPage();
    if (offset) *offset = walker.leafOffset();
    return Status::ok();
  }
  return Status::ok();
}

}  // namespace db::tree
