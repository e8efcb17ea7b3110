// The check of freshly read pages and the purge of old deleted entries (see PageLayout.h).
#include "db/pagestore/PageLayout.h"

#include <cstring>

namespace db::pagestore::page {

Status damaged(uint32_t page, const std::string& what) {
  return Status::error(code::kDamaged, "Page " + std::to_string(page) + " is damaged: " + what);
}

namespace {

std::string at(uint32_t offset) { return " at offset " + std::to_string(offset); }

Status validateEntry(const uint8_t* entry, uint32_t kind, uint32_t number, uint32_t offset, uint32_t pageCount) {
  if (kind == kInterior) {
    if (child(entry) >= pageCount)
      return damaged(number, "the entry" + at(offset) + " names page " + std::to_string(child(entry)) +
                                 " beyond the end of the file");
    return Status::ok();
  }
  if (status(entry) != kLive && status(entry) != kDeleted)
    return damaged(number, "the entry" + at(offset) + " has an unknown status");
  if (kind == kCatalogLeaf) {
    uint64_t nameEnd = uint64_t(kCatalogName) + bytes::get32(entry + kCatalogNameLength);
    if (nameEnd > entryLength(entry))
      return damaged(number, "the catalog entry" + at(offset) + " has a name that runs past the entry");
    if (bytes::get32(entry + kCatalogRoot) >= pageCount)
      return damaged(number, "the catalog entry" + at(offset) + " names a root page beyond the end of the file");
  }
  return Status::ok();
}

}  // namespace

Status validate(const uint8_t* image, uint32_t number, uint32_t pageCount) {
  uint32_t pageKind = kind(image);
  if (pageKind != kCatalogLeaf && pageKind != kTableLeaf && pageKind != kInterior)
    return damaged(number, "its kind is unknown");
  uint32_t end = used(image);
  if (end > kPageCapacity) return damaged(number, "its used bytes run past the data area");
  const uint8_t* area = data(image);
  uint32_t minimum = minimumEntryLength(pageKind);
  for (uint32_t offset = 0; offset < end;) {
    if (end - offset < 2) return damaged(number, "an entry" + at(offset) + " runs past the used bytes");
    uint32_t length = entryLength(area + offset);
    if (length < minimum) return damaged(number, "the entry" + at(offset) + " is shorter than an entry can be");
    if (length > end - offset) return damaged(number, "the entry" + at(offset) + " runs past the used bytes");
    DB_RETURN_IF_ERROR(validateEntry(area + offset, pageKind, number, offset, pageCount));
    offset += length;
  }
  return Status::ok();
}

bool purgeDeleted(uint8_t* image, uint32_t currentTransaction) {
  uint8_t* area = data(image);
  uint32_t end = used(image);
  uint32_t current = currentTransaction & 0xFFFFFF;
  uint32_t kept = 0;
  for (uint32_t offset = 0; offset < end;) {
    uint8_t* entry = area + offset;
    uint32_t length = entryLength(entry);
    bool old = status(entry) == kDeleted && entryTransaction(entry) < current;
    if (!old) {
      if (kept != offset) std::memmove(area + kept, entry, length);
      kept += length;
    }
    offset += length;
  }
  if (kept == end) return false;
  std::memset(area + kept, 0, end - kept);
  setUsed(image, kept);
  return true;
}

}  // namespace db::pagestore::page
