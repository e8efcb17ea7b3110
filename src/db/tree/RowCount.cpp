// Counting a tree's live rows; see RowCount.h.
#include "db/tree/RowCount.h"

#include "db/tree/LeafPages.h"
#include "db/tree/LeafReading.h"
#include "db/tree/Walker.h"

namespace db::tree {

namespace {

uint32_t liveEntries(const uint8_t* image) {
  uint32_t live = 0;
  for (LeafEntry entry : LeafEntries(image)) live += entry.live();
  return live;
}

// Calls `visit(number, &goOn)` with each leaf page of the tree `treeName` in order, until it
// clears goOn or gives an error; *found is false when there is no such tree.
template <typename Visit>
Status forEachLeaf(pagestore::DatabaseFile& file, const std::string& treeName, bool* found, Visit visit) {
  TreeRef tree;
  DB_RETURN_IF_ERROR(findCatalogEntry(file, treeName, found, &tree));
  if (!*found) return Status::ok();
  LeafPages leaves(file, tree.root);
  for (bool goOn = true; goOn;) {
    uint32_t number = 0;
    bool more = false;
    DB_RETURN_IF_ERROR(leaves.next(&number, &more));
    if (!more) break;
    DB_RETURN_IF_ERROR(visit(number, &goOn));
  }
  return Status::ok();
}

}  // namespace

Status countLiveRows(pagestore::DatabaseFile& file, const std::string& treeName, int64_t* rows, bool* counted) {
  *rows = 0;
  *counted = false;
  bool found = false, readable = true;
  DB_RETURN_IF_ERROR(forEachLeaf(file, treeName, &found, [&](uint32_t number, bool* goOn) {
    uint32_t live = 0;
    if (!file.countLiveInPlace(number, &live)) {
      pagestore::PageRef page;
      DB_RETURN_IF_ERROR(file.usePage(number, page));
      LeafCheck check = LeafCheck::TableLeaf;
      DB_RETURN_IF_ERROR(checkTableLeafKind(page.image(), number, &check));
      if (check != LeafCheck::TableLeaf) {
        *goOn = readable = false;
        return Status::ok();
      }
      live = liveEntries(page.image());
    }
    *rows += live;
    return Status::ok();
  }));
  *counted = found && readable;
  return Status::ok();
}

Status countLeafPages(pagestore::DatabaseFile& file, const std::string& treeName, uint64_t* pages) {
  *pages = 0;
  bool found = false;
  return forEachLeaf(file, treeName, &found, [&](uint32_t, bool*) {
    ++*pages;
    return Status::ok();
  });
}

}  // namespace db::tree
