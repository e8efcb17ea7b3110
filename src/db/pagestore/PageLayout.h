// Reading and writing the fields of a page image (the 8192 bytes of one page) and of the
// entries in its data area, the check every page passes when it is read, and the purge of
// old deleted entries.
//
// A page that passed validate() keeps these invariants, and every change the engine makes
// preserves them: the kind is one of the three page kinds; `used` <= 8174; the data area
// from 0 to `used` is a gapless run of entries, each at least as long as its kind's minimum
// and ending within `used`; leaf entries have status "A" or "D"; every child page and catalog
// root is below the page count; every catalog name lies within its entry.
#pragma once

#include <cstdint>
#include <string>

#include "db/pagestore/Status.h"
#include "db/pagestore/Bytes.h"
#include "db/pagestore/Format.h"

namespace db::pagestore::page {

using namespace db::format;

inline uint32_t kind(const uint8_t* image) { return bytes::get32(image + kPageKind); }
inline uint32_t lineage(const uint8_t* image) { return bytes::get32(image + kPageLineage); }
inline uint32_t used(const uint8_t* image) { return bytes::get16(image + kPageUsed); }
inline void setUsed(uint8_t* image, uint32_t used) { bytes::put16(image + kPageUsed, uint16_t(used)); }
inline uint8_t* data(uint8_t* image) { return image + kPageHeaderSize; }
inline const uint8_t* data(const uint8_t* image) { return image + kPageHeaderSize; }

inline bool isLeaf(uint32_t kind) { return kind == kCatalogLeaf || kind == kTableLeaf; }

// The shortest entry a page of this kind can hold.
constexpr uint32_t minimumEntryLength(uint32_t kind) {
  return kind == kInterior ? kInteriorKey : kind == kCatalogLeaf ? kCatalogName : kLeafContent;
}

// Fields of the entry starting at `entry` (a pointer into a data area).
inline uint32_t entryLength(const uint8_t* entry) { return bytes::get16(entry + kEntryLength); }
inline uint8_t status(const uint8_t* entry) { return entry[kEntryStatus]; }
inline uint32_t entryTransaction(const uint8_t* entry) { return bytes::get24(entry + kEntryTransaction); }
inline uint32_t rowId(const uint8_t* entry) { return bytes::get32(entry + kEntryRowId); }
inline uint32_t child(const uint8_t* entry) { return bytes::get32(entry + kInteriorChild); }
inline void setStatus(uint8_t* entry, uint8_t status, uint32_t transaction) {
  entry[kEntryStatus] = status;
  bytes::put24(entry + kEntryTransaction, transaction & format::kEntryTransactionMask);
}

// A kDamaged status naming the page.
Status damaged(uint32_t page, const std::string& what);

// Checks the invariants above for page `number` of a file with `pageCount` pages.
Status validate(const uint8_t* image, uint32_t number, uint32_t pageCount);
// The same check without a message: it allocates nothing (so it can read a page in place,
// see InPlaceReads.h).
bool isSound(const uint8_t* image, uint32_t pageCount);

// What one pass over the entries of a table leaf tells: its live entries, and whether the
// purge (below) would remove anything.
struct LeafTally {
  uint32_t live = 0;
  bool purgeable = false;
};
// Whether the image is of a table leaf that passes the check of validate(); then *tally is
// filled from the same pass.
bool tallyTableLeaf(const uint8_t* image, uint32_t pageCount, uint32_t currentTransaction, LeafTally* tally);

// Whether the purge (below) would remove anything from a table leaf.
bool hasPurgeable(const uint8_t* image, uint32_t currentTransaction);

// Removes every deleted entry whose transaction is older than `currentTransaction`, moving
// the later entries down and zeroing the freed tail. Returns whether anything was removed.
bool purgeDeleted(uint8_t* image, uint32_t currentTransaction);

}  // namespace db::pagestore::page
