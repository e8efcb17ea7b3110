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

}  // namespace

Status countLiveRows(pagestore::DatabaseFile& file, const std::string& treeName, int64_t* rows, bool* counted) {
  *rows = 0;
  *counted = false;
  TreeRef tree;
  bool found = false;
  DB_RETURN_IF_ERROR(findCatalogEntry(file, treeName, &found, &tree));
  if (!found) return Status::ok();
  LeafPages leaves(file, tree.root);
  for (;;) {
    uint32_t number = 0;
    DB_RETURN_IF_ERROR(leaves.next(&number, &found));
    if (!found) break;
    uint32_t live = 0;
    if (!file.countLiveInPlace(number, &live)) {
      pagestore::PageRef page;
      DB_RETURN_IF_ERROR(file.usePage(number, page));
      LeafCheck check = LeafCheck::TableLeaf;
      DB_RETURN_IF_ERROR(checkTableLeafKind(page.image(), number, &check));
      if (check != LeafCheck::TableLeaf) return Status::ok();
      live = liveEntries(page.image());
    }
    *rows += live;
  }
  *counted = true;
  return Status::ok();
}

Status countLeafPages(pagestore::DatabaseFile& file, const std::string& treeName, uint64_t* pages) {
  *pages = 0;
  TreeRef tree;
  bool found = false;
  DB_RETURN_IF_ERROR(findCatalogEntry(file, treeName, &found, &tree));
  if (!found) return Status::ok();
  LeafPages leaves(file, tree.root);
  for (;;) {
    uint32_t number = 0;
    DB_RETURN_IF_ERROR(leaves.next(&number, &found));
    if (!found) return Status::ok();
    ++*pages;
  }
}

}  // namespace db::tree
