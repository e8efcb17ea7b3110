// Recovery at opening (see Recovery.h for the verdicts).
#include "db/pagestore/Recovery.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/Checksum.h"
#include "db/pagestore/DatabaseFileImpl.h"

namespace db::pagestore {
namespace {

using namespace db::format;

// Whether each byte of `header` is that of `before` or that of `after`: a header the commit
// was writing when it was cut short (a write can be torn anywhere, even inside a word).
bool mixOf(const uint8_t* header, const uint8_t* before, const uint8_t* after) {
  for (uint32_t offset = 0; offset < kHeaderSize; ++offset)
    if (header[offset] != before[offset] && header[offset] != after[offset]) return false;
  return true;
}

uint64_t pagesOf(uint64_t length) { return length < kHeaderSize ? 0 : (length - kHeaderSize) / kPageSize; }
bool wholePages(uint64_t length) { return length >= kHeaderSize && (length - kHeaderSize) % kPageSize == 0; }

Status readPage(File& database, uint32_t number, std::vector<uint8_t>& image, bool* whole) {
  image.assign(kPageSize, 0);
  size_t got = 0;
  DB_RETURN_IF_ERROR(database.readAt(pageOffset(number), image.data(), kPageSize, &got));
  *whole = got == kPageSize;
  return Status::ok();
}

bool holdsChecksum(const std::vector<uint8_t>& image, bool whole, uint32_t sum) {
  return whole && pageChecksum(0, image.data(), kPageSize) == sum;
}

// Whether every page the journal lists holds the image its checksum names; *listed is false
// when the list cannot be read whole.
Status pagesMatch(File& journal, const JournalHeader& recorded, File& database, bool* listed, bool* match) {
  std::vector<PageChecksum> sums;
  DB_RETURN_IF_ERROR(readJournalChecksums(journal, recorded, &sums, listed));
  *listed = *listed && !sums.empty();  // every commit writes a page
  *match = *listed;
  std::vector<uint8_t> image;
  for (size_t i = 0; *match && i < sums.size(); ++i) {
    bool whole = false;
    DB_RETURN_IF_ERROR(readPage(database, sums[i].page, image, &whole));
    *match = holdsChecksum(image, whole, sums[i].sum);
  }
  // The header write may have garbled the rest of its sector, the start of page 0: unless the
  // commit wrote page 0 (its checksum tells), it must be as it was.
  const bool pageZeroWritten = std::any_of(sums.begin(), sums.end(), [](const PageChecksum& s) { return s.page == 0; });
  if (*match && recorded.holdsFirstSector && !pageZeroWritten && recorded.fileLength > kFirstSector) {
    uint8_t rest[sizeof recorded.firstSectorRest];
    size_t got = 0;
    DB_RETURN_IF_ERROR(database.readAt(kHeaderSize, rest, sizeof rest, &got));
    *match = got == sizeof rest && std::memcmp(rest, recorded.firstSectorRest, sizeof rest) == 0;
  }
  return Status::ok();
}

// Whether every page the journal holds an old image of, but page 0 (which shares the garbled
// sector), holds that image or the one the commit wrote: the file is the one this journal's
// commit was writing.
Status pagesOldOrNew(File& journal, const JournalHeader& recorded, File& database, bool* match) {
  std::vector<PageChecksum> sums;
  std::string damage;
  DB_RETURN_IF_ERROR(checkJournalRecords(journal, recorded, &sums, &damage));
  *match = damage.empty() && !sums.empty();
  std::vector<uint8_t> image;
  for (size_t i = 0; *match && i < sums.size(); ++i) {
    if (sums[i].page == 0 || sums[i].page >= pagesOf(recorded.fileLength)) continue;  // new pages are cut
    bool whole = false;
    DB_RETURN_IF_ERROR(readPage(database, sums[i].page, image, &whole));
    if (holdsChecksum(image, whole, sums[i].sum)) continue;
    bool old = false;
    DB_RETURN_IF_ERROR(visitJournalPages(journal, recorded, [&](uint32_t number, const uint8_t* before) {
      old = number == sums[i].page && whole && std::memcmp(image.data(), before, kPageSize) == 0;
      return number != sums[i].page;
    }));
    *match = old;
  }
  return Status::ok();
}

// Whether every page record that counts holds the page the file has now: nothing of the
// commit reached the file.
Status pagesUntouched(File& journal, const JournalHeader& recorded, File& database, bool* untouched) {
  *untouched = true;
  std::vector<uint8_t> image;
  Status read;
  DB_RETURN_IF_ERROR(visitJournalPages(journal, recorded, [&](uint32_t number, const uint8_t* before) {
    bool whole = false;
    read = readPage(database, number, image, &whole);
    *untouched = read && whole && std::memcmp(image.data(), before, kPageSize) == 0;
    return *untouched;
  }));
  return read;
}

// Why a header the journal records cannot be one the file had ("" when it can).
std::string headerFault(const uint8_t* header, uint64_t length, const char* which) {
  const uint64_t pages = pagesOf(length);
  const uint32_t transaction = bytes::get32(header + kHeaderTransaction);
  if (bytes::get32(header + kHeaderMagic) != kMagic || bytes::get32(header + kHeaderVersion) != kVersion)
    return std::string("the header ") + which + " it records is not a database header";
  if (!wholePages(length)) return std::string("the length ") + which + " it records is not a whole number of pages";
  if (transaction > kMostTransactions) return std::string("the header ") + which + " it records has no valid transaction number";
  // A file without pages is one just made, before its first commit.
  const bool rootWithin = pages == 0 ? transaction == 0 : bytes::get32(header + kHeaderMasterRoot) < pages;
  if (!rootWithin) return std::string("the header ") + which + " it records names a catalog page past the length it records";
  return {};
}

// The checks of a journal about to be acted on (see Recovery.h); `lengthAfter` is the length
// the file is to take, `headerUntouched` whether its header is exactly the one before.
Status checkWhole(FoundJournal& found, File& database, uint64_t lengthAfter, bool headerUntouched) {
  const JournalHeader& recorded = found.recorded;
  std::string& damage = found.damage;
  uint64_t length = 0;
  DB_RETURN_IF_ERROR(database.size(&length));
  damage = headerFault(recorded.header, recorded.fileLength, "before the change");
  if (damage.empty() && recorded.describesCommit) {
    damage = headerFault(recorded.newHeader, recorded.newLength, "after the change");
    if (damage.empty() && recorded.newLength < recorded.fileLength)
      damage = "the length after the change it records is less than the length before it";
  }
  if (damage.empty() && recorded.fileLength > length)
    damage = "the length it records, " + std::to_string(recorded.fileLength) + " bytes, is more than the file's " +
             std::to_string(length);
  std::vector<PageChecksum> sums;
  if (damage.empty() && found.verdict == JournalVerdict::Complete) {
    // Nothing is put back: the page records do not matter (the next commit may be writing
    // its own over them), and the checksum list was read whole when the pages were matched.
    bool listed = false;
    DB_RETURN_IF_ERROR(readJournalChecksums(*found.file, recorded, &sums, &listed));
  } else if (damage.empty()) {
    DB_RETURN_IF_ERROR(checkJournalRecords(*found.file, recorded, &sums, &damage));
    // A journal is whole before the database is touched: one that is not, beside a file with
    // the header before and every page its records that count hold, was cut short while it was
    // written, and the file is as it was.
    bool untouched = false;
    if (!damage.empty() && headerUntouched) DB_RETURN_IF_ERROR(pagesUntouched(*found.file, recorded, database, &untouched));
    if (untouched) {
      damage.clear();
      found.verdict = JournalVerdict::Stale;
      return Status::ok();
    }
  }
  for (const PageChecksum& sum : sums)
    if (damage.empty() && sum.page >= pagesOf(recorded.newLength))
      damage = "its checksum list names page " + std::to_string(sum.page) + ", past the length after the change";
  // A journal of the first layout lists nothing its commit wrote: the file past its length is
  // taken to be that commit's.
  if (!damage.empty() || !recorded.describesCommit) return Status::ok();
  // The file past the length it takes holds pages the commit wrote and zero pages made ahead,
  // and nothing else: the journal must account for every byte cut off.
  const uint64_t first = pagesOf(lengthAfter), end = (std::max<uint64_t>(length, kHeaderSize) - kHeaderSize + kPageSize - 1) / kPageSize;
  const uint64_t written = uint64_t(std::count_if(sums.begin(), sums.end(), [first](const PageChecksum& s) { return s.page >= first; }));
  if (end - first > written + 2 * uint64_t(kMostPagesAhead)) {
    damage = "the file is " + std::to_string(length) + " bytes long, far more than the journal accounts for";
    return Status::ok();
  }
  // A disk may have garbled the one sector it was writing when the power went: of the zero
  // pages the commit made ahead, one sector may hold anything.
  std::vector<uint8_t> image;
  bool garbled = false;
  for (uint64_t page = first; page < end; ++page) {
    if (std::any_of(sums.begin(), sums.end(), [page](const PageChecksum& s) { return s.page == page; })) continue;
    bool whole = false;
    DB_RETURN_IF_ERROR(readPage(database, uint32_t(page), image, &whole));
    for (uint64_t at = 0; at < kPageSize; at += kFirstSector) {
      const bool zero = std::all_of(image.begin() + at, image.begin() + std::min<uint64_t>(at + kFirstSector, kPageSize),
                                    [](uint8_t byte) { return byte == 0; });
      if (zero) continue;
      if (garbled) {
        damage = "page " + std::to_string(page) + " of the file lies past the length it records, and the change did not write it";
        return Status::ok();
      }
      garbled = true;
    }
  }
  return Status::ok();
}

JournalVerdict verdictFor(FoundJournal& found, File& database, const uint8_t* fileHeader, bool databaseHeader,
                          Status* status) {
  const JournalHeader& recorded = found.recorded;
  const bool flagSet = bytes::get32(fileHeader + kHeaderOpenFlag) != 0;
  if (!databaseHeader) {
    bool match = false;
    if (recorded.holdsFirstSector) *status = pagesOldOrNew(*found.file, recorded, database, &match);
    return match ? JournalVerdict::RollBack : JournalVerdict::None;
  }
  // A journal of the first layout knows no header after: its commit counts as written only
  // when the header before is.
  const uint8_t* after = recorded.describesCommit ? recorded.newHeader : recorded.header;
  if (flagSet) {
    uint8_t unflagged[kHeaderSize];
    std::memcpy(unflagged, fileHeader, kHeaderSize);
    bytes::put32(unflagged + kHeaderOpenFlag, 0);
    const bool firstLayoutCutShort = !recorded.describesCommit && bytes::get32(fileHeader + kHeaderTransaction) ==
                                                                      bytes::get32(recorded.header + kHeaderTransaction) + 1;
    return mixOf(unflagged, recorded.header, after) || firstLayoutCutShort ? JournalVerdict::RollBack
                                                                            : JournalVerdict::Unusable;
  }
  if (recorded.describesCommit && std::memcmp(fileHeader, recorded.newHeader, kHeaderSize) == 0) {
    bool listed = false, match = false;
    *status = pagesMatch(*found.file, recorded, database, &listed, &match);
    return !listed ? JournalVerdict::Stale : match ? JournalVerdict::Complete : JournalVerdict::RollBack;
  }
  return mixOf(fileHeader, recorded.header, after) ? JournalVerdict::RollBack : JournalVerdict::Stale;
}

}  // namespace

Status judgeJournal(FileSystem& fs, const std::string& journalPath, File& database, const uint8_t* fileHeader,
                    bool databaseHeader, FoundJournal* found) {
  found->verdict = JournalVerdict::None;
  bool exists = false;
  DB_RETURN_IF_ERROR(fs.exists(journalPath, &exists));
  if (!exists) return Status::ok();
  DB_RETURN_IF_ERROR(fs.open(journalPath, OpenMode::ReadOnly, found->file));
  bool complete = false;
  DB_RETURN_IF_ERROR(readJournalHeader(*found->file, &complete, &found->recorded));
  if (!complete) {
    const bool flagSet = bytes::get32(fileHeader + kHeaderOpenFlag) != 0;
    found->verdict = !databaseHeader ? JournalVerdict::None : flagSet ? JournalVerdict::Unusable : JournalVerdict::Stale;
    return Status::ok();
  }
  Status status;
  found->verdict = verdictFor(*found, database, fileHeader, databaseHeader, &status);
  DB_RETURN_IF_ERROR(status);
  if (found->verdict != JournalVerdict::RollBack && found->verdict != JournalVerdict::Complete) return Status::ok();
  const uint64_t lengthAfter =
      found->verdict == JournalVerdict::RollBack ? found->recorded.fileLength : found->recorded.newLength;
  const bool headerUntouched = databaseHeader && std::memcmp(fileHeader, found->recorded.header, kHeaderSize) == 0;
  DB_RETURN_IF_ERROR(checkWhole(*found, database, lengthAfter, headerUntouched));
  if (!found->damage.empty()) found->verdict = JournalVerdict::Damaged;
  return Status::ok();
}

Status settleJournal(const FoundJournal& found, File& database) {
  if (found.verdict == JournalVerdict::RollBack) return restoreFromJournal(*found.file, found.recorded, database);
  if (found.verdict != JournalVerdict::Complete) return Status::ok();
  // Pages made ahead of a whole commit, torn or not, go: they hold nothing.
  uint64_t length = 0;
  DB_RETURN_IF_ERROR(database.size(&length));
  if (length <= found.recorded.newLength) return Status::ok();
  DB_RETURN_IF_ERROR(database.resize(found.recorded.newLength));
  return database.flush();
}

}  // namespace db::pagestore
