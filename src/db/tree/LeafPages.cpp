// The leaves of a table tree from its interior pages; see LeafPages.h.
#include "db/tree/LeafPages.h"

#include "db/pagestore/PageLayout.h"

namespace db::tree {

using namespace db::format;
namespace page = pagestore::page;

bool LeafPages::onPath(uint32_t number) const {
  for (const Level& level : path_)
    if (level.number == number) return true;
  return false;
}

Status LeafPages::count(uint32_t number) {
  if (onPath(number)) return page::damaged(number, "its tree leads back to it (a loop)");
  // Catches a page reached through two branches, which onPath cannot see once the first branch has
  // been left. Distinct pages can never outnumber the file's pages, so the walk is sure to end.
  if (++counted_ > file_.pageCount()) return page::damaged(number, "its tree reaches pages more than once");
  return Status::ok();
}

Status LeafPages::enter(uint32_t number, bool* leaf) {
  DB_RETURN_IF_ERROR(count(number));
  if (number >= file_.pageCount()) return page::damaged(number, "it lies beyond the end of the file");
  Level level;
  level.number = number;
  DB_RETURN_IF_ERROR(file_.cachedPage(number, level.cached));
  if (!level.cached) {
    level.read.reset(new uint8_t[kPageSize]);
    DB_RETURN_IF_ERROR(file_.readCommittedPages(number, 1, level.read.get()));
    DB_RETURN_IF_ERROR(page::validate(level.read.get(), number, file_.pageCount()));
  }
  const uint32_t kind = page::kind(level.image());
  *leaf = kind == kTableLeaf;
  if (*leaf) return Status::ok();
  if (kind != kInterior) return page::damaged(number, "its kind does not belong in its tree");
  if (page::used(level.image()) == 0) return page::damaged(number, "it is an interior page without entries");
  if (path_.size() >= kMaxDepth) return page::damaged(number, "its tree is deeper than a sound tree can be");
  path_.push_back(std::move(level));
  return Status::ok();
}

Status LeafPages::next(uint32_t* page, bool* found) {
  *found = false;
  if (!started_) {  // down the leftmost path: its leaf is the first, its depth that of every leaf
    started_ = true;
    for (uint32_t number = root_;;) {
      bool leaf = false;
      DB_RETURN_IF_ERROR(enter(number, &leaf));
      if (leaf) {
        // With a leaf as root the depth is 0 and path_ is empty, so the following call finds
        // nothing more.
        leafDepth_ = path_.size();
        *page = number;
        *found = true;
        return Status::ok();
      }
      number = page::child(page::data(path_.back().image()));
    }
  }
  bool step = true;  // past the child given last
  while (!path_.empty()) {
    Level& top = path_.back();
    const uint8_t* image = top.image();
    // The offset stays on the child given last until the next call, which first moves past it.
    if (step) top.offset += page::entryLength(page::data(image) + top.offset);
    if (top.offset >= page::used(image)) {
      path_.pop_back();
      // The parent still stands on the child just finished, so it has to step as well.
      step = true;
      continue;
    }
    const uint32_t child = page::child(page::data(image) + top.offset);
    bool leaf = true;
    // With a leafDepth_ of 2, the root and one interior page on the path mean that this child is a
    // leaf, and it is only counted. With the root alone on the path, the child is entered.
    if (path_.size() == leafDepth_)
      DB_RETURN_IF_ERROR(count(child));
    else
      DB_RETURN_IF_ERROR(enter(child, &leaf));  // a leaf above the depth of the others is given too
    if (leaf) {
      *page = child;
      *found = true;
      return Status::ok();
    }
    // The page just entered starts at offset 0, and its first child has not been given yet. The
    // push may also have moved the levels, so `top` is fetched again at the start of the loop.
    step = false;
  }
  return Status::ok();
}

}  // namespace db::tree
