// Checking a page read for a table leaf; see LeafReading.h.
#include "db/tree/LeafReading.h"

namespace db::tree {

Status checkTableLeaf(const uint8_t* image, uint32_t number, uint32_t pageCount, LeafCheck* found) {
  DB_RETURN_IF_ERROR(pagestore::page::validate(image, number, pageCount));
  return checkTableLeafKind(image, number, found);
}

Status checkTableLeafKind(const uint8_t* image, uint32_t number, LeafCheck* found) {
  const uint32_t kind = pagestore::page::kind(image);
  if (kind == format::kInterior) {
    *found = LeafCheck::Interior;
    return Status::ok();
  }
  if (kind != format::kTableLeaf) return pagestore::page::damaged(number, "its kind does not belong in its tree");
  *found = LeafCheck::TableLeaf;
  return Status::ok();
}

}  // namespace db::tree
