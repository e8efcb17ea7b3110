// What an opening finds on the disk is evidence, not a command: a journal that does not hold
// up is neither applied nor deleted, and an opening that fails leaves the file byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "db/Repair.h"
#include "db/pagestore/Bytes.h"
#include "db/pagestore/Checksum.h"
#include "db/pagestore/DatabaseFile.h"
#include "db/pagestore/Journal.h"
#include "support/Rows.h"
#include "support/TempDir.h"

namespace {

using db::pagestore::DatabaseFile;
using db::pagestore::JournalHeader;
using namespace db::format;

constexpr uint32_t kSalt = 0x5A17;
constexpr size_t kPageRecord = 4 + kPageSize + 4;
constexpr size_t kHeaderRecord = 164 + 448;  // this layout's: the one before it lacks the 448 bytes of the first sector

uint8_t* bytesOf(std::string& s, size_t at = 0) { return reinterpret_cast<uint8_t*>(s.data()) + at; }

class JournalEvidence : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("a.rdb");
    auto file = dbtest::newDatabase(path_);
    for (int32_t k = 1; k <= 200; ++k) ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, k, std::string(300, 'c')));
    ASSERT_TRUE(file->close());
    committed_ = dbtest::readFile(path_);
    ASSERT_GE(committed_.size(), pageOffset(6));
  }

  std::string journal() const { return db::pagestore::journalPathFor(path_); }
  std::string header() const { return committed_.substr(0, kHeaderSize); }
  // The header a commit from the committed file writes: the next transaction, more row IDs.
  std::string headerAfter() const {
    std::string after = header();
    db::bytes::put32(bytesOf(after, kHeaderTransaction), db::bytes::get32(bytesOf(after, kHeaderTransaction)) + 1);
    db::bytes::put32(bytesOf(after, kHeaderNextRowId), db::bytes::get32(bytesOf(after, kHeaderNextRowId)) + 5);
    return after;
  }

  // The journal of a commit that rewrites pages 0 and 1 and adds one page, as the engine writes it.
  std::string soundJournal(uint64_t fileLength) {
    JournalHeader record;
    record.salt = kSalt;
    record.fileLength = fileLength;
    header().copy(reinterpret_cast<char*>(record.header), kHeaderSize);
    record.newLength = std::max<uint64_t>(fileLength, committed_.size()) + kPageSize;
    headerAfter().copy(reinterpret_cast<char*>(record.newHeader), kHeaderSize);
    committed_.copy(reinterpret_cast<char*>(record.firstSectorRest), sizeof record.firstSectorRest, kHeaderSize);
    record.pageRecords = 2;
    record.checksums = 3;
    std::remove(journal().c_str());
    db::pagestore::JournalWriter writer(db::pagestore::fileSystem(), journal());
    EXPECT_TRUE(writer.begin(record));
    std::unique_ptr<db::pagestore::File> database;
    EXPECT_TRUE(db::pagestore::fileSystem().open(path_, db::pagestore::OpenMode::ReadOnly, database));
    std::vector<uint8_t> changed(kPageSize, 0x11);
    const uint32_t added = uint32_t((record.newLength - kHeaderSize) / kPageSize) - 1;
    for (uint32_t page : {0u, 1u, added}) {
      if (page != added) {
        EXPECT_TRUE(writer.addPageFrom(*database, page));
      }
      writer.addChecksum(page, changed.data());
    }
    EXPECT_TRUE(writer.finish());
    database->close();
    return dbtest::readFile(journal());
  }

  dbtest::TempDir dir_;
  std::string path_;
  std::string committed_;
};

// Recomputes the checksum of page record `n` (from 0) after a change to it.
void reseal(std::string& journal, size_t headerRecord, size_t n) {
  uint8_t* record = bytesOf(journal, headerRecord + n * kPageRecord);
  db::bytes::put32(record + 4 + kPageSize, db::pagestore::pageChecksum(kSalt, record, 4 + kPageSize));
}

// The journal in the layout before this one: no first sector in its header record.
std::string secondLayout(std::string journal) {
  journal.erase(160, 448);
  db::bytes::put32(bytesOf(journal), 0x434E4A32);
  db::bytes::put32(bytesOf(journal, 160), db::pagestore::crc32(0, journal.data(), 160));
  return journal;
}

// A journal of the first layout: the length and header before, then page records with CRC-32.
std::string firstLayout(uint64_t fileLength, const std::string& header, const std::vector<std::pair<uint32_t, std::string>>& pages) {
  std::string journal(4 + 4 + 8 + kHeaderSize + 4, '\0');
  db::bytes::put32(bytesOf(journal), 0x434E4A31);
  db::bytes::put32(bytesOf(journal, 4), kSalt);
  db::bytes::put64(bytesOf(journal, 8), fileLength);
  header.copy(journal.data() + 16, kHeaderSize);
  db::bytes::put32(bytesOf(journal, 16 + kHeaderSize), db::pagestore::crc32(0, journal.data(), 16 + kHeaderSize));
  for (const auto& [number, image] : pages) {
    std::string record(kPageRecord, '\0');
    db::bytes::put32(bytesOf(record), number);
    image.copy(record.data() + 4, kPageSize);
    uint8_t seed[4];
    db::bytes::put32(seed, kSalt);
    db::bytes::put32(bytesOf(record, 4 + kPageSize),
                     db::pagestore::crc32(db::pagestore::crc32(0, seed, 4), record.data(), 4 + kPageSize));
    journal += record;
  }
  return journal;
}

// Crafted journals beside a sound file whose header is a torn write of the one after (so the
// journal is to be acted on): each but the first does not hold up, and the opening refuses the
// file with the reason and leaves both as they were.
TEST_F(JournalEvidence, AJournalThatDoesNotHoldUpIsNeitherAppliedNorDeleted) {
  std::string torn = committed_;
  bytesOf(torn)[kHeaderTransaction + 3] = uint8_t(headerAfter()[kHeaderTransaction + 3]);
  const std::string garbage(kPageSize, '\xAB');
  const std::string tornLonger = torn + std::string(kPageSize, '\0') + garbage;  // the new page, then one not written
  struct Case {
    const char* name;
    const std::string& file;
    std::function<std::string()> journal;
    const char* reason;  // nullptr: sound, the file is put back
  };
  const std::vector<Case> cases = {
      {"sound", torn, [&] { return soundJournal(committed_.size()); }, nullptr},
      {"a page record's checksum is off", torn, [&] {
         std::string j = soundJournal(committed_.size());
         j[kHeaderRecord + kPageRecord + 100] ^= 1;
         return j;
       }, "page record 2 is torn or does not match its checksum"},
      {"the checksum list's checksum is off", torn, [&] {
         std::string j = soundJournal(committed_.size());
         j[j.size() - 1] ^= 1;
         return j;
       }, "list of page checksums"},
      {"a page record past the end", torn, [&] {
         std::string j = soundJournal(committed_.size());
         db::bytes::put32(bytesOf(j, kHeaderRecord + kPageRecord), 1u << 17);
         reseal(j, kHeaderRecord, 1);
         return j;
       }, "is for page 131072, beyond the"},
      {"a page 0 record that holds no page", torn, [&] {
         std::string j = soundJournal(committed_.size());
         garbage.copy(j.data() + kHeaderRecord + 4, kPageSize);
         reseal(j, kHeaderRecord, 0);
         return j;
       }, "holds no sound image of page 0"},
      {"a recorded length too short", torn, [&] { return soundJournal(pageOffset(3)); }, "no sound image of page 0"},
      {"a page past the recorded length that the commit did not write", tornLonger,
       [&] { return soundJournal(committed_.size()); }, "lies past the length it records, and the change did not write it"},
      {"a recorded length too long", torn, [&] { return soundJournal(committed_.size() + 1000 * kPageSize); },
       "is more than the file's"},
      {"a recorded length that is no whole number of pages", torn, [&] { return soundJournal(committed_.size() - 100); },
       "not a whole number of pages"},
      {"the layout before, a page record's checksum off", torn, [&] {
         std::string j = secondLayout(soundJournal(committed_.size()));
         j[kHeaderRecord - 448 + 200] ^= 1;
         return j;
       }, "page record 1 is torn"},
      {"the first layout, a recorded length of 64", committed_, [&] { return firstLayout(kHeaderSize, header(), {}); },
       "names a catalog page past the length it records"},
      {"the first layout, a page 0 record that holds no page", committed_,
       [&] { return firstLayout(committed_.size(), header(), {{0, garbage}}); }, "holds no sound image of page 0"},
  };
  for (const Case& c : cases) {
    dbtest::writeFile(path_, c.file);
    const std::string journalBytes = c.journal();
    dbtest::writeFile(journal(), journalBytes);
    db::OpenError error;
    auto file = DatabaseFile::open(path_, error);
    if (!c.reason) {
      ASSERT_TRUE(file) << c.name << ": " << error.detail;
      file->abandon();
      EXPECT_TRUE(dbtest::readFile(path_) == committed_) << c.name;
      EXPECT_FALSE(dbtest::fileExists(journal())) << c.name;
      continue;
    }
    EXPECT_FALSE(file) << c.name;
    EXPECT_EQ(error.reason, db::OpenFailure::InterruptedTransaction) << c.name;
    EXPECT_NE(error.detail.find("its journal is damaged"), std::string::npos) << c.name << ": " << error.detail;
    EXPECT_NE(error.detail.find(c.reason), std::string::npos) << c.name << ": " << error.detail;
    EXPECT_NE(error.detail.find("both are kept as they are"), std::string::npos) << c.name << ": " << error.detail;
    EXPECT_TRUE(dbtest::readFile(path_) == c.file) << c.name;
    EXPECT_TRUE(dbtest::fileExists(journal()) && dbtest::readFile(journal()) == journalBytes) << c.name;
  }
}

// The repair offered for the refused pair keeps it: once the check finds the file sound, the
// damaged journal goes beside the copy the caller kept, and the file opens.
TEST_F(JournalEvidence, TheRepairSetsADamagedJournalAsideBesideTheKeptCopy) {
  std::string torn = committed_;
  bytesOf(torn)[kHeaderTransaction + 3] = uint8_t(headerAfter()[kHeaderTransaction + 3]);
  dbtest::writeFile(path_, torn);
  std::string damaged = soundJournal(committed_.size());
  damaged[kHeaderRecord + 100] ^= 1;
  dbtest::writeFile(journal(), damaged);
  const std::string copy = dir_.file("a.rdb (before repair)");
  dbtest::writeFile(copy, torn);
  db::OpenError error;
  ASSERT_FALSE(DatabaseFile::open(path_, error));
  db::RepairOutcome outcome = db::RepairInterruptedTransaction(path_, copy);
  ASSERT_TRUE(outcome.repaired) << outcome.error;
  EXPECT_FALSE(dbtest::fileExists(journal()));
  EXPECT_TRUE(dbtest::readFile(db::pagestore::journalPathFor(copy)) == damaged);
  auto file = DatabaseFile::open(path_, error);
  ASSERT_TRUE(file) << error.detail;
  EXPECT_EQ(dbtest::scanRows(*file, dbtest::kTable, {0}).size(), 200u);
}

// An opening that fails on what the file holds leaves it byte for byte; one that fails on its
// header, before the journal beside it is settled, leaves the journal too.
TEST_F(JournalEvidence, AFailedOpeningChangesNothing) {
  std::string noTransaction = committed_;
  db::bytes::put32(bytesOf(noTransaction, kHeaderTransaction), 0xFFFFFFFF);
  std::string rootPastTheEnd = committed_;  // and a last page cut short, which closing would trim
  db::bytes::put32(bytesOf(rootPastTheEnd, kHeaderMasterRoot), uint32_t((committed_.size() - kHeaderSize) / kPageSize));
  rootPastTheEnd += std::string(100, 'x');
  struct Case {
    const char* name;
    const std::string& file;
    const char* detail;
    bool journalStays;
  };
  for (const Case& c : {Case{"a transaction number the format cannot hold", noTransaction, "transaction number 4294967295", true},
                        Case{"a catalog page past the end", rootPastTheEnd, "catalog page is missing", false}}) {
    dbtest::writeFile(path_, c.file);
    const std::string stale = soundJournal(committed_.size());
    db::OpenError error;
    EXPECT_FALSE(DatabaseFile::open(path_, error)) << c.name;
    EXPECT_EQ(error.reason, db::OpenFailure::Damaged) << c.name;
    EXPECT_NE(error.detail.find(c.detail), std::string::npos) << c.name << ": " << error.detail;
    EXPECT_TRUE(dbtest::readFile(path_) == c.file) << c.name;
    EXPECT_EQ(dbtest::fileExists(journal()), c.journalStays) << c.name;
  }
}

// Entries keep 24 bits of a transaction number: the commit past the last number the format
// can count is refused, and the file keeps what it held, to be opened and read.
TEST_F(JournalEvidence, TheCommitPastTheLastTransactionNumberIsRefused) {
  std::string last = committed_;
  db::bytes::put32(bytesOf(last, kHeaderTransaction), kMostTransactions - 1);
  dbtest::writeFile(path_, last);
  {
    db::OpenError error;
    auto file = DatabaseFile::open(path_, error);
    ASSERT_TRUE(file) << error.detail;
    ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, 1000, "the last change"));
    ASSERT_TRUE(file->commit());
    const db::Status refused = dbtest::insertKeyed(*file, dbtest::kTable, 1001, "one too many");
    EXPECT_EQ(refused.code(), db::code::kWrite) << refused.message();
    EXPECT_TRUE(file->close());
  }
  const std::string kept = dbtest::readFile(path_);
  db::OpenError error;
  auto file = DatabaseFile::open(path_, error);
  ASSERT_TRUE(file) << error.detail;
  const std::vector<std::string> rows = dbtest::scanRows(*file, dbtest::kTable);
  ASSERT_EQ(rows.size(), 201u);
  EXPECT_EQ(dbtest::integerOf(rows.back(), 0), 1000);
  EXPECT_FALSE(dbtest::insertKeyed(*file, dbtest::kTable, 1001, "one too many"));
  EXPECT_TRUE(file->close());
  EXPECT_TRUE(dbtest::readFile(path_) == kept);  // reading it, and the refused change, wrote nothing
}

}  // namespace
