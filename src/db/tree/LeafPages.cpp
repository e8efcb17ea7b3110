// The leaves of a table tree from its interior pages; see LeafPages.h.
#include "db/tree/LeafPages.h"

#include "db/pagestore/PageLayout.h"

namespace db::tree {

using namespace db::format;
namespace page = pagestore::page;

bool LeafPages::onPath(uint32_t number) const {
  for (const Level& level : path_)
    if (level.page.number() == number) return true;
  return false;
}

Status LeafPages::enter(uint32_t number, pagestore::PageRef& out) {
  if (onPath(number)) return page::damaged(number, "its tree leads back to it (a loop)");
  if (++counted_ > file_.pageCount()) return page::damaged(number, "its tree reaches pages more than once");
  DB_RETURN_IF_ERROR(file_.usePage(number, out));
  const uint32_t kind = page::kind(out.image());
  if (kind != kInterior && kind != kTableLeaf) return page::damaged(number, "its kind does not belong in its tree");
  if (kind == kInterior && page::used(out.image()) == 0)
    return page::damaged(number, "it is an interior page without entries");
  if (kind == kInterior && path_.size() >= kMaxDepth)
    return page::damaged(number, "its tree is deeper than a sound tree can be");
  return Status::ok();
}

// Down the leftmost path: its leaf is the first one, and its depth that of every leaf.
Status LeafPages::start(uint32_t* page, pagestore::PageRef* held, bool* found) {
  started_ = true;
  for (uint32_t number = root_;;) {
    pagestore::PageRef ref;
    DB_RETURN_IF_ERROR(enter(number, ref));
    if (page::kind(ref.image()) == kTableLeaf) {
      leafDepth_ = path_.size();
      *page = number;
      *held = std::move(ref);
      *found = true;
      return Status::ok();
    }
    number = page::child(ref.data());
    path_.push_back({std::move(ref), 0});
  }
}

Status LeafPages::next(uint32_t* page, pagestore::PageRef* held, bool* found) {
  *found = false;
  held->reset();
  if (!started_) return start(page, held, found);
  bool step = true;  // past the child given last
  while (!path_.empty()) {
    Level& top = path_.back();
    if (step) top.offset += page::entryLength(top.page.data() + top.offset);
    if (top.offset >= page::used(top.page.image())) {
      path_.pop_back();
      step = true;
      continue;
    }
    const uint32_t child = page::child(top.page.data() + top.offset);
    if (path_.size() == leafDepth_) {
      if (onPath(child)) return page::damaged(child, "its tree leads back to it (a loop)");
      if (++counted_ > file_.pageCount()) return page::damaged(child, "its tree reaches pages more than once");
      *page = child;
      *found = true;
      return Status::ok();
    }
    pagestore::PageRef ref;
    DB_RETURN_IF_ERROR(enter(child, ref));
    if (page::kind(ref.image()) == kTableLeaf) {  // a leaf above the depth of the others
      *page = child;
      *held = std::move(ref);
      *found = true;
      return Status::ok();
    }
    path_.push_back({std::move(ref), 0});
    step = false;
  }
  return Status::ok();
}

}  // namespace db::tree
