// Moving through a tree: descents by key or down the leftmost path, stepping through the
// leaf entries in key order, and finding where a key is inserted. Every page entered is
// checked: its kind must fit the tree, an interior page must hold entries, the path may
// not revisit a page or grow deeper than kMaxDepth, and one walk may not enter more pages
// than the file has (so a tree whose pages are shared by several parents cannot make a
// scan run on and on).
#include "db/tree/Walker.h"

#include "db/pagestore/PageLayout.h"

namespace db::tree {

using namespace db::format;
namespace page = pagestore::page;

namespace {

std::string_view entryAt(const uint8_t* image, uint32_t offset) {
  const uint8_t* entry = page::data(image) + offset;
  return std::string_view(reinterpret_cast<const char*>(entry), page::entryLength(entry));
}

}  // namespace

bool Walker::holdsPage(uint32_t number) const {
  for (const Level& level : stack_)
    if (level.page.number() == number) return true;
  return false;
}

std::string_view Walker::entry() const { return entryAt(stack_.back().page.image(), stack_.back().offset); }

uint8_t* Walker::mutableEntry() const { return stack_.back().page.data() + stack_.back().offset; }

Status Walker::enter(uint32_t number) {
  if (stack_.size() >= kMaxDepth) return page::damaged(number, "its tree is deeper than a sound tree can be");
  if (holdsPage(number)) return page::damaged(number, "its tree leads back to it (a loop)");
  if (++pagesEntered_ > file_->pageCount()) return page::damaged(number, "its tree reaches pages more than once");
  pagestore::PageRef ref;
  DB_RETURN_IF_ERROR(file_->usePage(number, ref));
  uint32_t kind = page::kind(ref.image());
  if (kind != kInterior && kind != leafKind()) return page::damaged(number, "its kind does not belong in its tree");
  if (kind == kInterior && page::used(ref.image()) == 0) return page::damaged(number, "it is an interior page without entries");
  stack_.push_back(Level{std::move(ref), 0});
  return Status::ok();
}

Status Walker::descendFirstChildren() {
  while (page::kind(stack_.back().page.image()) == kInterior) {
    const Level& top = stack_.back();
    DB_RETURN_IF_ERROR(enter(page::child(top.page.data() + top.offset)));
  }
  return Status::ok();
}

Status Walker::descendFromTop(const std::string_view* key) {
  stack_.clear();
  pagesEntered_ = 0;
  Status status = enter(tree_.root);
  while (status && page::kind(stack_.back().page.image()) == kInterior) {
    Level& top = stack_.back();
    const uint8_t* image = top.page.image();
    uint32_t end = page::used(image);
    uint32_t chosen = 0;
    // The last separator below the key; an equal separator leads into the child before it.
    for (uint32_t offset = 0; key && offset < end;) {
      std::string_view entry = entryAt(image, offset);
      if (compareKeys(interiorKey(entry), *key) >= 0) break;
      chosen = offset;
      offset += uint32_t(entry.size());
    }
    top.offset = chosen;
    status = enter(page::child(top.page.data() + chosen));
  }
  if (!status) stack_.clear();
  return status;
}

Status Walker::descendLeftmost() { return descendFromTop(nullptr); }

Status Walker::descendTowards(std::string_view key) { return descendFromTop(&key); }

Status Walker::advance(bool stepPast, bool* found) {
  *found = false;
  if (stack_.empty()) return Status::ok();
  {
    Level& leaf = stack_.back();
    if (stepPast && leaf.offset < page::used(leaf.page.image()))
      leaf.offset += page::entryLength(leaf.page.data() + leaf.offset);
  }
  while (stack_.back().offset >= page::used(stack_.back().page.image())) {
    stack_.pop_back();  // the leaf is done: on to the parent's next child
    while (!stack_.empty()) {
      Level& up = stack_.back();
      up.offset += page::entryLength(up.page.data() + up.offset);
      if (up.offset < page::used(up.page.image())) break;
      stack_.pop_back();
    }
    if (stack_.empty()) return Status::ok();
    Status status = enter(page::child(stack_.back().page.data() + stack_.back().offset));
    if (status) status = descendFirstChildren();
    if (!status) {
      stack_.clear();
      return status;
    }
  }
  *found = true;
  return Status::ok();
}

Status Walker::seekLive(std::string_view key, bool* found, bool* equal) {
  *equal = false;
  DB_RETURN_IF_ERROR(descendTowards(key));
  for (bool step = false;; step = true) {
    DB_RETURN_IF_ERROR(advance(step, found));
    if (!*found) break;
    if (page::status(mutableEntry()) != kLive) continue;
    currentKey(scratch_);
    int order = compareKeys(scratch_, key);
    if (order < 0) continue;
    *equal = order == 0;
    break;
  }
  return Status::ok();
}

Status Walker::findInsertionPoint(std::string_view key, bool* equalLive) {
  *equalLive = false;
  DB_RETURN_IF_ERROR(descendTowards(key));
  Level& leaf = stack_.back();
  const uint8_t* image = leaf.page.image();
  uint32_t end = page::used(image);
  for (leaf.offset = 0; leaf.offset < end;) {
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
    probe.currentKey(probe.scratch_);
    if (probe.scratch_ != key) break;
    if (page::status(probe.mutableEntry()) == kLive) {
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
