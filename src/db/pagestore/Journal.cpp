// Writing and reading the commit journal (see Journal.h for its layout).
#include "db/pagestore/Journal.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/Checksum.h"

namespace db::pagestore {
namespace {

using namespace db::format;

constexpr uint32_t kJournalMagic = 0x434E4A31;  // "CNJ1"
constexpr size_t kHeaderRecordSize = 4 + 4 + 8 + kHeaderSize + 4;
constexpr size_t kPageRecordSize = 4 + kPageSize + 4;
constexpr size_t kWriteChunk = 64 * kPageRecordSize;

uint32_t recordChecksum(uint32_t salt, const uint8_t* record, size_t size) {
  uint8_t seed[4];
  bytes::put32(seed, salt);
  return crc32(crc32(0, seed, 4), record, size);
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
  bytes::put32(p, kJournalMagic);
  bytes::put32(p + 4, header_.salt);
  bytes::put64(p + 8, header.fileLength);
  std::memcpy(p + 16, header.header, kHeaderSize);
  bytes::put32(p + 16 + kHeaderSize, crc32(0, p, 16 + kHeaderSize));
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
  bytes::put32(record + 4 + kPageSize, recordChecksum(header_.salt, record, 4 + kPageSize));
  return Status::ok();
}

Status JournalWriter::writeBuffer() {
  DB_RETURN_IF_ERROR(file_->writeAt(written_, buffer_.data(), buffer_.size()));
  written_ += buffer_.size();
  buffer_.clear();
  return Status::ok();
}

Status JournalWriter::finish() {
  if (!buffer_.empty()) DB_RETURN_IF_ERROR(writeBuffer());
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
  *complete = got == sizeof record && bytes::get32(record) == kJournalMagic &&
              bytes::get32(record + 16 + kHeaderSize) == crc32(0, record, 16 + kHeaderSize);
  if (*complete) {
    header->salt = bytes::get32(record + 4);
    header->fileLength = bytes::get64(record + 8);
    std::memcpy(header->header, record + 16, kHeaderSize);
  }
  return Status::ok();
}

Status restoreFromJournal(File& journal, const JournalHeader& header, File& database) {
  // First the file is marked as in the middle of this change, so that if putting it back
  // is cut short, the next opening does it again.
  uint8_t inChange[8];
  bytes::put32(inChange, bytes::get32(header.header + kHeaderTransaction) + 1);
  bytes::put32(inChange + 4, 1);
  DB_RETURN_IF_ERROR(database.writeAt(kHeaderTransaction, inChange, sizeof inChange));
  DB_RETURN_IF_ERROR(database.flush());
  uint64_t recordedPages = header.fileLength < kHeaderSize ? 0 : (header.fileLength - kHeaderSize) / kPageSize;
  std::vector<uint8_t> record(kPageRecordSize);
  for (uint64_t offset = kHeaderRecordSize;; offset += kPageRecordSize) {
    size_t got = 0;
    DB_RETURN_IF_ERROR(journal.readAt(offset, record.data(), kPageRecordSize, &got));
    if (got != kPageRecordSize) break;
    uint32_t number = bytes::get32(record.data());
    uint32_t sum = bytes::get32(record.data() + 4 + kPageSize);
    if (sum != recordChecksum(header.salt, record.data(), 4 + kPageSize) || number >= recordedPages) break;
    DB_RETURN_IF_ERROR(database.writeAt(pageOffset(number), record.data() + 4, kPageSize));
  }
  DB_RETURN_IF_ERROR(database.writeAt(0, header.header, kHeaderSize));
  DB_RETURN_IF_ERROR(database.resize(header.fileLength));
  return database.flush();
}

}  // namespace db::pagestore
