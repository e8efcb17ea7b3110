// Recovery at opening (see Recovery.h for the verdicts).
#include "db/pagestore/Recovery.h"

#include <cstring>
#include <vector>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/Checksum.h"

namespace db::pagestore {
namespace {

using namespace db::format;

// Whether each 32-bit word of `header` is that of `before` or that of `after`: a header the
// commit was writing when it was cut short. Headers are written in whole words.
bool mixOf(const uint8_t* header, const uint8_t* before, const uint8_t* after) {
  for (uint32_t offset = 0; offset < kHeaderSize; offset += 4) {
    if (std::memcmp(header + offset, before + offset, 4) != 0 && std::memcmp(header + offset, after + offset, 4) != 0)
      return false;
  }
  return true;
}

// Whether every page the journal lists holds the image its checksum names; *listed is false
// when the list cannot be read whole.
Status pagesMatch(File& journal, const JournalHeader& recorded, File& database, bool* listed, bool* match) {
  std::vector<PageChecksum> sums;
  DB_RETURN_IF_ERROR(readJournalChecksums(journal, recorded, &sums, listed));
  *listed = *listed && !sums.empty();  // every commit writes a page
  *match = *listed;
  std::vector<uint8_t> image(kPageSize);
  for (size_t i = 0; *match && i < sums.size(); ++i) {
    size_t got = 0;
    DB_RETURN_IF_ERROR(database.readAt(pageOffset(sums[i].page), image.data(), kPageSize, &got));
    *match = got == kPageSize && pageChecksum(0, image.data(), kPageSize) == sums[i].sum;
  }
  return Status::ok();
}

}  // namespace

Status judgeJournal(FileSystem& fs, const std::string& journalPath, File& database, const uint8_t* fileHeader,
                    FoundJournal* found) {
  found->verdict = JournalVerdict::None;
  bool exists = false;
  DB_RETURN_IF_ERROR(fs.exists(journalPath, &exists));
  if (!exists) return Status::ok();
  DB_RETURN_IF_ERROR(fs.open(journalPath, OpenMode::ReadOnly, found->file));
  bool complete = false;
  const JournalHeader& recorded = found->recorded;
  DB_RETURN_IF_ERROR(readJournalHeader(*found->file, &complete, &found->recorded));
  const bool flagSet = bytes::get32(fileHeader + kHeaderOpenFlag) != 0;
  if (!complete) {
    found->verdict = flagSet ? JournalVerdict::Unusable : JournalVerdict::Stale;
    return Status::ok();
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
    found->verdict = mixOf(unflagged, recorded.header, after) || firstLayoutCutShort ? JournalVerdict::RollBack
                                                                                      : JournalVerdict::Unusable;
    return Status::ok();
  }
  if (recorded.describesCommit && std::memcmp(fileHeader, recorded.newHeader, kHeaderSize) == 0) {
    bool listed = false, match = false;
    DB_RETURN_IF_ERROR(pagesMatch(*found->file, recorded, database, &listed, &match));
    found->verdict = !listed ? JournalVerdict::Stale : match ? JournalVerdict::Complete : JournalVerdict::RollBack;
    return Status::ok();
  }
  found->verdict = mixOf(fileHeader, recorded.header, after) ? JournalVerdict::RollBack : JournalVerdict::Stale;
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
