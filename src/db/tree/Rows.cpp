// Creating trees and inserting rows: stamping status, transaction and row ID, the
// uniqueness test (which sees an equal key wherever it lies, also at the start of the next
// leaf) and the refusal of rows, or keys, that cannot be stored — all before the file
// changes.
#include "db/tree/Rows.h"

#include "db/pagestore/Bytes.h"
#include "db/pagestore/PageLayout.h"
#include "db/tree/Keys.h"

namespace db::tree {

using namespace db::format;
namespace page = pagestore::page;

namespace {

// The lower bound matters too: insertInto writes the header fields in place, so the image must be
// long enough to hold them.
Status checkRowSize(const std::string& image) {
  if (image.size() >= kLeafContent && image.size() <= kPageCapacity) return Status::ok();
  return Status::error(code::kRowTooLarge, "The row is " + std::to_string(image.size()) +
                                               " bytes long; a row can be at most " +
                                               std::to_string(kPageCapacity) + " bytes");
}

}  // namespace

Status primaryKeyViolation() { return Status::error(2003, "Insert failed: primary key violation"); }

Status requireTree(pagestore::DatabaseFile& file, const std::string& name, TreeRef* tree) {
  bool found = false;
  DB_RETURN_IF_ERROR(findCatalogEntry(file, name, &found, tree));
  if (!found) return Status::error(code::kDamaged, "The file has no tree named " + name);
  return Status::ok();
}

Status insertInto(pagestore::DatabaseFile& file, TreeRef& tree, std::string& image, const KeyColumns& keyColumns,
                  bool unique, uint32_t* rowId) {
  DB_RETURN_IF_ERROR(file.checkWritable());
  DB_RETURN_IF_ERROR(checkRowSize(image));
  auto* bytes = reinterpret_cast<uint8_t*>(image.data());
  bytes::put16(bytes + kEntryLength, uint16_t(image.size()));
  page::setStatus(bytes, kLive, file.transactionNumber());
  Walker walker(file, tree, keyColumns);
  std::string key;
  bool equal = false;
  if (keyColumns.empty()) {  // ordered by row ID: the new row goes last
    bytes::put32(bytes + kEntryRowId, file.takeRowId());
    leafKey(kTableLeaf, keyColumns, image, key);
    DB_RETURN_IF_ERROR(walker.findInsertionPoint(key, &equal));
    DB_RETURN_IF_ERROR(walker.prepareInsert(image));
  } else {
    leafKey(kTableLeaf, keyColumns, image, key);
    if (key.size() > kMaxKeyLength)
      return Status::error(code::kRowTooLarge, "The row's key is " + std::to_string(key.size()) +
                                                   " bytes long, too large to become a separator");
    DB_RETURN_IF_ERROR(walker.findInsertionPoint(key, &equal));
    if (unique && equal) return primaryKeyViolation();
    DB_RETURN_IF_ERROR(walker.prepareInsert(image));
    bytes::put32(bytes + kEntryRowId, file.takeRowId());
  }
  bool split = false;
  walker.insertPrepared(image, nullptr, &split);
  tree = walker.tree();
  if (rowId) *rowId = page::rowId(bytes);
  return Status::ok();
}

// Takes the image by value because insertInto writes into it. The writable and size checks are
// repeated here so that they also come before the catalog lookup.
Status insertRow(pagestore::DatabaseFile& file, const std::string& treeName, std::string image,
                 const KeyColumns& keyColumns, bool unique, uint32_t* rowId) {
  DB_RETURN_IF_ERROR(file.checkWritable());
  DB_RETURN_IF_ERROR(checkRowSize(image));  // before any page is read
  TreeRef tree;
  DB_RETURN_IF_ERROR(requireTree(file, treeName, &tree));
  return insertInto(file, tree, image, keyColumns, unique, rowId);
}

Status createTree(pagestore::DatabaseFile& file, const std::string& name) {
  static const KeyColumns kNoKeyColumns;
  DB_RETURN_IF_ERROR(file.checkWritable());
  std::string key = catalogKey(name);
  if (kCatalogName + name.size() > kPageCapacity || key.size() > kMaxKeyLength)
    return Status::error(code::kRowTooLarge, "The tree name is too long to be stored");
  std::string entry(kCatalogName + name.size(), '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(entry.data());
  bytes::put16(bytes + kEntryLength, uint16_t(entry.size()));
  bytes::put32(bytes + kCatalogNameLength, uint32_t(name.size()));
  name.copy(entry.data() + kCatalogName, name.size());
  Walker walker(file, TreeRef{file.masterRoot(), true, ""}, kNoKeyColumns);
  bool equal = false;
  DB_RETURN_IF_ERROR(walker.findInsertionPoint(key, &equal));
  DB_RETURN_IF_ERROR(walker.prepareInsert(entry));
  // The root page first, then the row ID: a new file's trees are pages 1, 2, 3 with row IDs 1, 2, 3.
  pagestore::PageRef root = file.allocatePage(kTableLeaf, std::nullopt).page;
  page::setStatus(bytes, kLive, file.transactionNumber());
  bytes::put32(bytes + kEntryRowId, file.takeRowId());
  bytes::put32(bytes + kCatalogRoot, root.number());
  bool split = false;
  walker.insertPrepared(entry, nullptr, &split);
  return Status::ok();
}

}  // namespace db::tree
