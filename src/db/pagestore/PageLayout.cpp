// The check of freshly read pages and the purge of old deleted entries (see PageLayout.h).
#include "db/pagestore/PageLayout.h"

#include <cstring>

namespace db::pagestore::page {

// Checks a page image, words what is wrong with it, and removes old deleted entries. Entries have
// no directory: each is found by adding up the lengths before it, so one bad length would mislead
// every later step. A single walk, check(), therefore proves each length before stepping over it,
// and validate() and isSound() differ only in what they do with a fault. The two purge functions
// follow the lengths unchecked and read a status from every entry, so they need a leaf image that
// has already passed the check.
Status damaged(uint32_t page, const std::string& what) {
  return Status::error(code::kDamaged, "Page " + std::to_string(page) + " is damaged: " + what);
}

namespace {

std::string at(uint32_t offset) { return " at offset " + std::to_string(offset); }

enum class Fault { UnknownKind, UsedPastArea, CutEntry, ShortEntry, LongEntry, ChildBeyond, UnknownStatus, LongName, RootBeyond };

// The checks of validate() for the entries of a page of kind PageKind whose data area ends at
// `end`. The kind is a constant here, so that a pass over many short entries tests only what
// entries of that kind need.
template <uint32_t PageKind, typename Report, typename Visit>
bool checkEntries(const uint8_t* image, uint32_t end, uint32_t pageCount, Report report, Visit visit) {
  constexpr uint32_t minimum = minimumEntryLength(PageKind);
  const uint8_t* area = data(image);
  uint32_t offset = 0;
  // While an entry's length lies within the used bytes; a single byte left over is a cut entry.
  for (; end - offset >= 2;) {
    const uint8_t* entry = area + offset;
    uint32_t length = entryLength(entry);
    if (length < minimum) return report(Fault::ShortEntry, offset, 0);
    if (length > end - offset) return report(Fault::LongEntry, offset, 0);
    if constexpr (PageKind == kInterior) {
      if (child(entry) >= pageCount) return report(Fault::ChildBeyond, offset, child(entry));
    } else {
      if (status(entry) != kLive && status(entry) != kDeleted) return report(Fault::UnknownStatus, offset, 0);
      if constexpr (PageKind == kCatalogLeaf) {
        uint64_t nameEnd = uint64_t(kCatalogName) + bytes::get32(entry + kCatalogNameLength);
        if (nameEnd > length) return report(Fault::LongName, offset, 0);
        if (bytes::get32(entry + kCatalogRoot) >= pageCount) return report(Fault::RootBeyond, offset, 0);
      }
      visit(entry);
    }
    offset += length;
  }
  if (offset < end) return report(Fault::CutEntry, offset, 0);
  return true;
}

// The checks of validate(). A fault calls report(fault, offset of the entry, page it names)
// and ends the check, with report's answer; a sound page reports nothing. Each leaf entry that
// passed its checks goes to visit(entry), so that a reader of the leaf needs no pass of its own.
template <typename Report, typename Visit>
bool check(const uint8_t* image, uint32_t pageCount, Report report, Visit visit) {
  uint32_t pageKind = kind(image);
  if (pageKind != kCatalogLeaf && pageKind != kTableLeaf && pageKind != kInterior)
    return report(Fault::UnknownKind, 0, 0);
  uint32_t end = used(image);
  if (end > kPageCapacity) return report(Fault::UsedPastArea, 0, 0);
  if (pageKind == kTableLeaf) return checkEntries<kTableLeaf>(image, end, pageCount, report, visit);
  if (pageKind == kCatalogLeaf) return checkEntries<kCatalogLeaf>(image, end, pageCount, report, visit);
  return checkEntries<kInterior>(image, end, pageCount, report, visit);
}

std::string describe(Fault fault, uint32_t offset, uint32_t named) {
  switch (fault) {
    case Fault::UnknownKind: return "its kind is unknown";
    case Fault::UsedPastArea: return "its used bytes run past the data area";
    case Fault::CutEntry: return "an entry" + at(offset) + " runs past the used bytes";
    case Fault::ShortEntry: return "the entry" + at(offset) + " is shorter than an entry can be";
    case Fault::LongEntry: return "the entry" + at(offset) + " runs past the used bytes";
    case Fault::ChildBeyond:
      return "the entry" + at(offset) + " names page " + std::to_string(named) + " beyond the end of the file";
    case Fault::UnknownStatus: return "the entry" + at(offset) + " has an unknown status";
    case Fault::LongName: return "the catalog entry" + at(offset) + " has a name that runs past the entry";
    case Fault::RootBeyond: return "the catalog entry" + at(offset) + " names a root page beyond the end of the file";
  }
  return {};
}

void visitNone(const uint8_t*) {}
bool reportNone(Fault, uint32_t, uint32_t) { return false; }

}  // namespace

Status validate(const uint8_t* image, uint32_t number, uint32_t pageCount) {
  Status status;
  check(
      image, pageCount,
      [&](Fault fault, uint32_t offset, uint32_t named) {
        status = damaged(number, describe(fault, offset, named));
        return false;
      },
      visitNone);
  return status;
}

bool isSound(const uint8_t* image, uint32_t pageCount) { return check(image, pageCount, reportNone, visitNone); }

bool tallyTableLeaf(const uint8_t* image, uint32_t pageCount, uint32_t currentTransaction, LeafTally* tally) {
  if (kind(image) != kTableLeaf) return false;
  // Each entry is found from the length of the one before, so a pass that met the page's
  // memory line by line would wait for each in turn: asked for at once, they come together.
  for (uint32_t line = 0; line < kPageSize; line += 64) __builtin_prefetch(image + line);
  const uint32_t current = currentTransaction & kEntryTransactionMask;
  LeafTally counted;
  // The check leaves each entry live or deleted.
  const bool sound = check(image, pageCount, reportNone, [&](const uint8_t* entry) {
    if (status(entry) == kLive)
      ++counted.live;
    else if (entryTransaction(entry) < current)
      counted.purgeable = true;
  });
  if (sound) *tally = counted;
  return sound;
}

bool hasPurgeable(const uint8_t* image, uint32_t currentTransaction) {
  const uint8_t* area = data(image);
  const uint32_t current = currentTransaction & kEntryTransactionMask;
  for (uint32_t offset = 0, end = used(image); offset < end; offset += entryLength(area + offset))
    if (status(area + offset) == kDeleted && entryTransaction(area + offset) < current) return true;
  return false;
}

bool purgeDeleted(uint8_t* image, uint32_t currentTransaction) {
  uint8_t* area = data(image);
  uint32_t end = used(image);
  uint32_t current = currentTransaction & kEntryTransactionMask;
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
