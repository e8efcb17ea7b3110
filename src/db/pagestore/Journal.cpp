// Writing and reading the commit journal (see Journal.h for its layout).
#include "db/pagestore/Journal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/Checksum.h"
#include "db/pagestore/PageLayout.h"

namespace db::pagestore {
namespace {

using namespace db::format;

constexpr uint32_t kFirstMagic = 0x434E4A31;   // "CNJ1": before and page records only
constexpr uint32_t kSecondMagic = 0x434E4A32;  // "CNJ2": without the first sector
constexpr uint32_t kMagic = 0x434E4A33;        // "CNJ3"
constexpr size_t kFirstHeaderRecordSize = 4 + 4 + 8 + kHeaderSize + 4;
constexpr size_t kSecondHeaderRecordSize = 4 + 4 + 8 + kHeaderSize + 8 + kHeaderSize + 4 + 4 + 4;
constexpr size_t kSectorRestOffset = kSecondHeaderRecordSize - 4;
constexpr size_t kSectorRest = kFirstSector - kHeaderSize;
constexpr size_t kHeaderRecordSize = kSecondHeaderRecordSize + kSectorRest;
constexpr size_t kPageRecordSize = 4 + kPageSize + 4;
constexpr size_t kChecksumSize = 8;
constexpr size_t kWriteChunk = 64 * kPageRecordSize;

uint32_t saltedChecksum(uint32_t salt, const uint8_t* record, size_t size) {
  uint8_t seed[4];
  bytes::put32(seed, salt);
  return crc32(crc32(0, seed, 4), record, size);
}

// The checksum of a page record: CRC-32 in the first layout, the page checksum in this one.
uint32_t recordChecksum(const JournalHeader& header, const uint8_t* record) {
  constexpr size_t kSummed = 4 + kPageSize;
  return header.describesCommit ? pageChecksum(header.salt, record, kSummed) : saltedChecksum(header.salt, record, kSummed);
}

size_t headerRecordSize(const JournalHeader& header) {
  if (!header.describesCommit) return kFirstHeaderRecordSize;
  return header.holdsFirstSector ? kHeaderRecordSize : kSecondHeaderRecordSize;
}

// The pages the database had before the commit.
uint64_t recordedPages(const JournalHeader& header) {
  return header.fileLength < kHeaderSize ? 0 : (header.fileLength - kHeaderSize) / kPageSize;
}

uint64_t checksumListOffset(const JournalHeader& header) {
  return headerRecordSize(header) + uint64_t(header.pageRecords) * kPageRecordSize;
}

}  // namespace

std::string journalPathFor(const std::string& databasePath) {
  constexpr size_t kNameMax = 255;  // bytes in one file name, on every common file system
  constexpr std::string_view kSuffix = "-journal";
  const size_t slash = databasePath.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view name = std::string_view(databasePath).substr(nameStart);
  if (name.size() + kSuffix.size() <= kNameMax) return databasePath + std::string(kSuffix);
  // A name too long to take the suffix keeps its front, cut on a character boundary, and a
  // fingerprint of the whole name, so that two such files never share a journal.
  char fingerprint[10];
  std::snprintf(fingerprint, sizeof fingerprint, "-%08x", crc32(0, name.data(), name.size()));
  size_t keep = kNameMax - kSuffix.size() - (sizeof fingerprint - 1);
  while (keep > 0 && (uint8_t(name[keep]) & 0xC0) == 0x80) --keep;
  return databasePath.substr(0, nameStart) + std::string(name.substr(0, keep)) + fingerprint + std::string(kSuffix);
}

JournalWriter::~JournalWriter() {
  if (file_) file_->close();
}

Status JournalWriter::begin(const JournalHeader& header) {
  const uint32_t lastSalt = header_.salt;
  header_ = header;
  header_.describesCommit = header_.holdsFirstSector = true;
  if (file_ && file_->isAt(path_)) {
    header_.salt = lastSalt + 1;
  } else {
    // Whatever has the journal's name now is left over: the database is ours alone since it
    // was opened, and opening acted on any journal of its own. It goes, so that a link or a
    // special file put there is never written through.
    if (file_) file_->close();
    file_.reset();
    nameDurable_ = false;
    bool found = false;
    DB_RETURN_IF_ERROR(fs_.exists(path_, &found));
    if (found) DB_RETURN_IF_ERROR(fs_.remove(path_));
    DB_RETURN_IF_ERROR(fs_.open(path_, OpenMode::CreateEmpty, file_));
  }
  written_ = 0;
  buffer_.resize(kHeaderRecordSize);
  uint8_t* p = buffer_.data();
  bytes::put32(p, kMagic);
  bytes::put32(p + 4, header_.salt);
  bytes::put64(p + 8, header_.fileLength);
  std::memcpy(p + 16, header_.header, kHeaderSize);
  bytes::put64(p + 16 + kHeaderSize, header_.newLength);
  std::memcpy(p + 24 + kHeaderSize, header_.newHeader, kHeaderSize);
  bytes::put32(p + 24 + 2 * kHeaderSize, header_.pageRecords);
  bytes::put32(p + 28 + 2 * kHeaderSize, header_.checksums);
  std::memcpy(p + kSectorRestOffset, header_.firstSectorRest, kSectorRest);
  bytes::put32(p + kHeaderRecordSize - 4, crc32(0, p, kHeaderRecordSize - 4));
  checksums_.clear();
  return Status::ok();
}

Status JournalWriter::addPageFrom(File& database, uint32_t number) {
  if (buffer_.size() + kPageRecordSize > kWriteChunk) DB_RETURN_IF_ERROR(writeBuffer());
  size_t start = buffer_.size();
  buffer_.resize(start + kPageRecordSize);
  uint8_t* record = buffer_.data() + start;
  bytes::put32(record, number);
  size_t got = 0;
  DB_RETURN_IF_ERROR(database.readAt(pageOffset(number), record + 4, kPageSize, &got));
  if (got != kPageSize)
    return Status::error(code::kRead, "Page " + std::to_string(number) + " could not be read in full");
  bytes::put32(record + 4 + kPageSize, recordChecksum(header_, record));
  return Status::ok();
}

void JournalWriter::addChecksum(uint32_t number, const uint8_t* image) {
  const size_t start = checksums_.size();
  checksums_.resize(start + kChecksumSize);
  bytes::put32(checksums_.data() + start, number);
  bytes::put32(checksums_.data() + start + 4, pageChecksum(0, image, kPageSize));
}

Status JournalWriter::writeBuffer() {
  DB_RETURN_IF_ERROR(file_->writeAt(written_, buffer_.data(), buffer_.size()));
  written_ += buffer_.size();
  buffer_.clear();
  return Status::ok();
}

Status JournalWriter::finish() {
  uint8_t sum[4];
  bytes::put32(sum, saltedChecksum(header_.salt, checksums_.data(), checksums_.size()));
  buffer_.insert(buffer_.end(), checksums_.begin(), checksums_.end());
  buffer_.insert(buffer_.end(), sum, sum + 4);
  DB_RETURN_IF_ERROR(writeBuffer());
  DB_RETURN_IF_ERROR(file_->flush());
  if (!nameDurable_) DB_RETURN_IF_ERROR(fs_.syncDirectoryOf(path_));
  nameDurable_ = true;
  return Status::ok();
}

Status JournalWriter::restore(File& database) {
  if (!file_) return Status::error(code::kWrite, "The journal " + path_ + " is not open");
  return restoreFromJournal(*file_, header_, database);
}

Status JournalWriter::remove() {
  if (file_) file_->close();
  file_.reset();
  return fs_.remove(path_);
}

Status readJournalHeader(File& journal, bool* complete, JournalHeader* header) {
  uint8_t record[kHeaderRecordSize];
  size_t got = 0;
  DB_RETURN_IF_ERROR(journal.readAt(0, record, sizeof record, &got));
  const uint32_t magic = got >= 4 ? bytes::get32(record) : 0;
  const size_t size = magic == kMagic         ? kHeaderRecordSize
                      : magic == kSecondMagic ? kSecondHeaderRecordSize
                                              : kFirstHeaderRecordSize;
  *complete = (magic == kMagic || magic == kSecondMagic || magic == kFirstMagic) && got >= size &&
              bytes::get32(record + size - 4) == crc32(0, record, size - 4);
  if (!*complete) return Status::ok();
  header->salt = bytes::get32(record + 4);
  header->fileLength = bytes::get64(record + 8);
  std::memcpy(header->header, record + 16, kHeaderSize);
  header->describesCommit = magic != kFirstMagic;
  header->holdsFirstSector = magic == kMagic;
  if (header->holdsFirstSector) std::memcpy(header->firstSectorRest, record + kSectorRestOffset, kSectorRest);
  if (header->describesCommit) {
    header->newLength = bytes::get64(record + 16 + kHeaderSize);
    std::memcpy(header->newHeader, record + 24 + kHeaderSize, kHeaderSize);
    header->pageRecords = bytes::get32(record + 24 + 2 * kHeaderSize);
    header->checksums = bytes::get32(record + 28 + 2 * kHeaderSize);
  }
  return Status::ok();
}

Status readJournalChecksums(File& journal, const JournalHeader& header, std::vector<PageChecksum>* sums,
                            bool* complete) {
  *complete = false;
  sums->clear();
  if (!header.describesCommit) return Status::ok();
  // The counts come from the file: a list that would end past it is torn, and is not read.
  uint64_t journalLength = 0;
  DB_RETURN_IF_ERROR(journal.size(&journalLength));
  const uint64_t listLength = uint64_t(header.checksums) * kChecksumSize + 4;
  if (checksumListOffset(header) + listLength > journalLength) return Status::ok();
  std::vector<uint8_t> list(listLength);
  size_t got = 0;
  DB_RETURN_IF_ERROR(journal.readAt(checksumListOffset(header), list.data(), list.size(), &got));
  const size_t size = list.size() - 4;
  if (got != list.size() || bytes::get32(list.data() + size) != saltedChecksum(header.salt, list.data(), size))
    return Status::ok();
  for (size_t offset = 0; offset < size; offset += kChecksumSize)
    sums->push_back({bytes::get32(list.data() + offset), bytes::get32(list.data() + offset + 4)});
  *complete = true;
  return Status::ok();
}

Status checkJournalRecords(File& journal, const JournalHeader& header, std::vector<PageChecksum>* sums,
                           std::string* damage) {
  damage->clear();
  sums->clear();
  if (header.describesCommit) {
    bool listed = false;
    DB_RETURN_IF_ERROR(readJournalChecksums(journal, header, sums, &listed));
    if (!listed) {
      *damage = "its list of page checksums is torn or does not match its checksum";
      return Status::ok();
    }
  }
  uint64_t journalLength = 0;
  DB_RETURN_IF_ERROR(journal.size(&journalLength));
  const uint64_t pages = recordedPages(header);
  std::vector<uint8_t> record(kPageRecordSize);
  uint64_t offset = headerRecordSize(header);
  for (uint32_t n = 0; header.describesCommit ? n < header.pageRecords : offset < journalLength;
       ++n, offset += kPageRecordSize) {
    size_t got = 0;
    DB_RETURN_IF_ERROR(journal.readAt(offset, record.data(), kPageRecordSize, &got));
    const std::string which = "its page record " + std::to_string(n + 1);
    if (got != kPageRecordSize || bytes::get32(record.data() + 4 + kPageSize) != recordChecksum(header, record.data())) {
      if (!header.describesCommit) break;  // the first layout's records end at the first that does not count
      *damage = which + " is torn or does not match its checksum";
      return Status::ok();
    }
    const uint32_t number = bytes::get32(record.data());
    const std::string page = "page " + std::to_string(number);
    if (number >= pages) {
      *damage = which + " is for " + page + ", beyond the " + std::to_string(pages) + " pages the file had";
    } else if (!page::isSound(record.data() + 4, uint32_t(pages))) {
      *damage = which + " holds no sound image of " + page;
    } else if (header.describesCommit &&
               std::none_of(sums->begin(), sums->end(), [number](const PageChecksum& sum) { return sum.page == number; })) {
      *damage = which + " is for " + page + ", which the commit did not write";
    }
    if (!damage->empty()) return Status::ok();
  }
  return Status::ok();
}

Status visitJournalPages(File& journal, const JournalHeader& header,
                         const std::function<bool(uint32_t number, const uint8_t* image)>& visit) {
  std::vector<uint8_t> record(kPageRecordSize);
  uint64_t offset = headerRecordSize(header);
  for (uint32_t n = 0; !header.describesCommit || n < header.pageRecords; ++n, offset += kPageRecordSize) {
    size_t got = 0;
    DB_RETURN_IF_ERROR(journal.readAt(offset, record.data(), kPageRecordSize, &got));
    if (got != kPageRecordSize || bytes::get32(record.data() + 4 + kPageSize) != recordChecksum(header, record.data())) break;
    if (!visit(bytes::get32(record.data()), record.data() + 4)) break;
  }
  return Status::ok();
}

Status restoreFromJournal(File& journal, const JournalHeader& header, File& database) {
  // First the file is marked as in the middle of this change, so that if putting it back
  // is cut short, the next opening does it again.
  uint8_t flag[4];
  bytes::put32(flag, 1);
  DB_RETURN_IF_ERROR(database.writeAt(kHeaderOpenFlag, flag, sizeof flag));
  DB_RETURN_IF_ERROR(database.flush());
  const uint64_t pages = recordedPages(header);
  std::vector<uint8_t> record(kPageRecordSize);
  uint64_t offset = headerRecordSize(header);
  for (uint32_t n = 0; !header.describesCommit || n < header.pageRecords; ++n, offset += kPageRecordSize) {
    size_t got = 0;
    DB_RETURN_IF_ERROR(journal.readAt(offset, record.data(), kPageRecordSize, &got));
    if (got != kPageRecordSize) break;
    uint32_t number = bytes::get32(record.data());
    uint32_t sum = bytes::get32(record.data() + 4 + kPageSize);
    if (sum != recordChecksum(header, record.data()) || number >= pages) break;
    DB_RETURN_IF_ERROR(database.writeAt(pageOffset(number), record.data() + 4, kPageSize));
  }
  // The header goes back with the rest of its sector, which the header write may have garbled.
  uint8_t sector[kFirstSector];
  std::memcpy(sector, header.header, kHeaderSize);
  std::memcpy(sector + kHeaderSize, header.firstSectorRest, kSectorRest);
  const bool withSector = header.holdsFirstSector && pages > 0;
  DB_RETURN_IF_ERROR(database.writeAt(0, sector, withSector ? kFirstSector : kHeaderSize));
  // A commit only makes the file longer, so putting it back only cuts it (a length read from a
  // damaged journal never makes it longer).
  uint64_t length = 0;
  DB_RETURN_IF_ERROR(database.size(&length));
  if (length > header.fileLength) DB_RETURN_IF_ERROR(database.resize(header.fileLength));
  return database.flush();
}

}  // namespace db::pagestore
