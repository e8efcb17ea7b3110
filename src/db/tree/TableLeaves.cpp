// The leaves of a table tree as copies of their images; see TableLeaves.h.
#include "db/tree/TableLeaves.h"

#include <cstring>

#include "db/tree/LeafReading.h"
#include "db/tree/Walker.h"

namespace db::tree {

Status TableLeaves::open(pagestore::DatabaseFile& file, const std::string& treeName, std::optional<TableLeaves>& out) {
  out.reset();
  TreeRef tree;
  bool found = false;
  DB_RETURN_IF_ERROR(findCatalogEntry(file, treeName, &found, &tree));
  if (found) out.emplace(TableLeaves(file, tree.root));
  return Status::ok();
}

Status TableLeaves::next(const uint8_t** image, bool* interior) {
  *image = nullptr;
  *interior = false;
  uint32_t number = 0;
  bool found = false;
  DB_RETURN_IF_ERROR(leaves_.next(&number, &found));
  if (!found) return Status::ok();
  // A page looked at in place is copied there: nothing else may be done while it is looked at.
  if (file_->lookAtPage(number, [&](const uint8_t* page) {
        if (pagestore::page::kind(page) != format::kTableLeaf) return false;
        std::memcpy(copy_.data(), page, copy_.size());
        return true;
      })) {
    *image = copy_.data();
    return Status::ok();
  }
  pagestore::PageRef used;
  DB_RETURN_IF_ERROR(file_->usePage(number, used));
  LeafCheck check = LeafCheck::TableLeaf;
  DB_RETURN_IF_ERROR(checkTableLeaf(used.image(), number, file_->pageCount(), &check));
  *interior = check != LeafCheck::TableLeaf;
  if (*interior) return Status::ok();
  // A copy too: the cached page changes with the rows written while its copy is read.
  std::memcpy(copy_.data(), used.image(), copy_.size());
  *image = copy_.data();
  return Status::ok();
}

}  // namespace db::tree
