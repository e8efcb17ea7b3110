// Atomic transactions: a process that ends inside a transaction or inside its commit, a
// write or flush that fails, and journals that are torn, stale or not ours. Crashes are
// simulated with the failing file system: from the chosen operation on, nothing more
// reaches the disk (the failing write itself lands half), and the file is dropped without
// any cleanup.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <functional>
#include <set>

#include "db/Repair.h"
#include "db/pagestore/Bytes.h"
#include "db/pagestore/Checksum.h"
#include "db/pagestore/DatabaseFile.h"
#include "db/pagestore/Journal.h"
#include "db/pagestore/PageLayout.h"
#include "db/tree/Check.h"
#include "db/tree/Tree.h"
#include "support/Rows.h"
#include "support/TempDir.h"
#include "tests/support/FaultInjection.h"

namespace {

using db::pagestore::DatabaseFile;
using testsupport::FaultyFileSystem;
using testsupport::ScopedFileSystem;
using namespace db::format;

std::vector<int32_t> keysIn(DatabaseFile& file) {
  std::vector<int32_t> keys;
  for (const std::string& row : dbtest::scanRows(file, dbtest::kTable, {0})) keys.push_back(dbtest::integerOf(row, 0));
  return keys;
}

// The committed rows: keys 2, 4, ..., 400.
std::vector<int32_t> committedKeys() {
  std::vector<int32_t> keys;
  for (int32_t k = 1; k <= 200; ++k) keys.push_back(2 * k);
  return keys;
}

// After change(): keys 3, 5, ..., 301 added, then the first 20 in key order deleted.
std::vector<int32_t> changedKeys() {
  std::vector<int32_t> keys = committedKeys();
  for (int32_t k = 1; k <= 150; ++k) keys.push_back(2 * k + 1);
  std::sort(keys.begin(), keys.end());
  keys.erase(keys.begin(), keys.begin() + 20);
  return keys;
}

class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("a.rdb");
    auto file = dbtest::newDatabase(path_);
    for (int32_t k = 1; k <= 200; ++k) ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, k * 2, std::string(300, 'c')));
    ASSERT_TRUE(file->close());
    committed_ = dbtest::readFile(path_);
  }

  // Puts the committed file back and opens it (through the file system installed now).
  std::unique_ptr<DatabaseFile> reopenCommitted() {
    dbtest::writeFile(path_, committed_);
    std::remove(journal().c_str());
    db::OpenError error;
    auto file = DatabaseFile::open(path_, error);
    EXPECT_TRUE(file) << error.detail;
    return file;
  }

  // Changes that grow the file, split pages, rewrite old pages and delete rows.
  void change(DatabaseFile& file) {
    for (int32_t k = 1; k <= 150; ++k) ASSERT_TRUE(dbtest::insertKeyed(file, dbtest::kTable, k * 2 + 1, std::string(400, 'n')));
    std::unique_ptr<db::tree::TreeCursor> cursor;
    ASSERT_TRUE(db::tree::TreeCursor::open(file, dbtest::kTable, {0}, std::nullopt, cursor));
    bool found = false;
    for (int i = 0; i < 20 && cursor->next(&found) && found; ++i) ASSERT_TRUE(cursor->deleteCurrent());
  }

  // Opens the file as the next program run would, and checks it is sound.
  std::vector<int32_t> keysOnNextOpen() {
    db::OpenError error;
    auto file = DatabaseFile::open(path_, error);
    EXPECT_TRUE(file) << error.detail;
    if (!file) return {};
    std::vector<std::string> problems = db::tree::checkStructure(*file);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_FALSE(dbtest::fileExists(journal()));
    return keysIn(*file);
  }

  std::string journal() const { return db::pagestore::journalPathFor(path_); }

  dbtest::TempDir dir_;
  std::string path_;
  std::string committed_;
};

TEST_F(JournalTest, AProcessEndingInsideATransactionLeavesTheLastCommit) {
  auto file = reopenCommitted();
  change(*file);
  EXPECT_TRUE(file->inWriteTransaction());
  file->abandon();
  EXPECT_EQ(keysOnNextOpen(), committedKeys());
}

// The first commit of an opening makes the journal's file; a later one writes over the
// journal of an earlier, larger commit, whose records lie beyond its own.
TEST_F(JournalTest, ACommitCutShortAtAnyStepIsUndoneOnTheNextOpen) {
  FaultyFileSystem faulty;
  ScopedFileSystem installed(faulty);
  std::vector<int32_t> withKeyOne = changedKeys();
  withKeyOne.insert(withKeyOne.begin(), 1);
  struct Case {
    const char* name;
    bool afterLargerCommit;
    std::vector<int32_t> before, after;
  };
  for (const Case& c : {Case{"first commit", false, committedKeys(), changedKeys()},
                        Case{"after a larger commit", true, changedKeys(), withKeyOne}}) {
    // Opens the committed file and makes the changes of the commit to cut short.
    auto changedFile = [&] {
      auto file = reopenCommitted();
      change(*file);
      if (c.afterLargerCommit) {
        EXPECT_TRUE(file->commit());
        EXPECT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, 1, "one"));
      }
      return file;
    };
    uint64_t steps = 0;
    {
      auto file = changedFile();
      faulty.reset();
      ASSERT_TRUE(file->commit());
      steps = faulty.changingCount();
    }
    ASSERT_GE(steps, 5u) << c.name;  // journal, its flush, pages, header, their flush
    std::set<int> outcomes;
    for (uint64_t k = 1; k <= steps; ++k) {
      auto file = changedFile();
      faulty.reset();
      faulty.failAt(FaultyFileSystem::kAnyChange, k, /*sticky=*/true, /*tornWrite=*/true);
      db::Status status = file->commit();
      outcomes.insert(status.code());
      file->abandon();  // the process ends here
      faulty.reset();
      // Reported as saved means saved; reported as not saved means as it was; when the
      // disk died just as the commit was made, the report says it may be either.
      std::vector<int32_t> found = keysOnNextOpen();
      if (status) {
        EXPECT_EQ(found, c.after) << c.name << ", crash at step " << k;
      } else if (status.code() == db::code::kWriteUncertain) {
        EXPECT_TRUE(found == c.before || found == c.after) << c.name << ", crash at step " << k;
      } else {
        EXPECT_EQ(found, c.before) << c.name << ", crash at step " << k << ": " << status.message();
        EXPECT_TRUE(status.code() == db::code::kWrite || status.code() == db::code::kWriteClosed) << status.code();
      }
    }
    EXPECT_EQ(outcomes, (std::set<int>{db::code::kWrite, db::code::kWriteClosed, db::code::kWriteUncertain})) << c.name;
  }
}

TEST_F(JournalTest, AFailedWriteIsReportedAndTheFileStaysAsItWas) {
  FaultyFileSystem faulty;
  ScopedFileSystem installed(faulty);
  for (unsigned kind : {FaultyFileSystem::kWrite, FaultyFileSystem::kFlush, FaultyFileSystem::kExtend,
                        FaultyFileSystem::kCreate}) {
    for (uint64_t k = 1;; ++k) {
      faulty.reset();
      auto file = reopenCommitted();
      change(*file);
      faulty.failAt(kind, k, /*sticky=*/false);
      db::Status status = file->commit();
      if (!faulty.hasFailed()) break;  // no k-th operation of this kind: done
      ASSERT_FALSE(status) << "kind " << kind << " step " << k;
      EXPECT_EQ(status.code(), db::code::kWrite);
      EXPECT_NE(status.message().find("as it was before"), std::string::npos) << status.message();
      EXPECT_TRUE(dbtest::readFile(path_) == committed_) << "kind " << kind << " step " << k;
      EXPECT_FALSE(dbtest::fileExists(journal()));
      // The changes are still there, and saving them again works once the disk does.
      EXPECT_EQ(keysIn(*file), changedKeys());
      ASSERT_TRUE(file->commit());
      ASSERT_TRUE(file->close());
      EXPECT_EQ(keysOnNextOpen(), changedKeys());
    }
  }
}

TEST_F(JournalTest, WhenPuttingTheFileBackFailsTooItIsClosedAndTheNextOpenDoesIt) {
  FaultyFileSystem faulty;
  ScopedFileSystem installed(faulty);
  auto file = reopenCommitted();
  change(*file);
  std::unique_ptr<db::tree::TreeCursor> cursor;
  ASSERT_TRUE(db::tree::TreeCursor::open(*file, dbtest::kTable, {0}, std::nullopt, cursor));
  bool found = false;
  ASSERT_TRUE(cursor->next(&found));
  // The journal is written (create, write, flush, folder flush); the first write to the
  // database fails, and so does everything after it.
  faulty.reset();
  faulty.failAt(FaultyFileSystem::kAnyChange, 5, /*sticky=*/true);
  db::Status status = file->commit();
  EXPECT_EQ(status.code(), db::code::kWriteClosed) << status.message();
  EXPECT_FALSE(file->isOpen());
  EXPECT_EQ(file->checkWritable().code(), db::code::kWrite);
  // A later commit or rollback saves nothing, and says so instead of answering "saved".
  EXPECT_EQ(file->commit().code(), db::code::kWrite);
  EXPECT_EQ(file->rollback().code(), db::code::kWrite);
  EXPECT_TRUE(dbtest::fileExists(journal()));
  // A cursor that was open has let go of the file; it outlives it safely.
  EXPECT_TRUE(cursor->rowImage().empty());
  file.reset();
  EXPECT_TRUE(cursor->next(&found));
  EXPECT_FALSE(found);
  cursor.reset();
  faulty.reset();
  EXPECT_EQ(keysOnNextOpen(), committedKeys());
}

// A transaction whose only changes were purges the cache let go writes those pages, made
// again from the file; the commit after it must still be one the next open can undo.
TEST_F(JournalTest, ACommitAfterATransactionOfDroppedPurgesIsUndoneOnTheNextOpen) {
  {
    auto file = reopenCommitted();
    std::unique_ptr<db::tree::TreeCursor> cursor;
    ASSERT_TRUE(db::tree::TreeCursor::open(*file, dbtest::kTable, {0}, std::nullopt, cursor));
    bool found = false;
    for (int i = 0; i < 20 && cursor->next(&found) && found; ++i) ASSERT_TRUE(cursor->deleteCurrent());
    cursor.reset();
    ASSERT_TRUE(file->close());
  }
  std::vector<int32_t> kept = committedKeys();
  kept.erase(kept.begin(), kept.begin() + 20);
  FaultyFileSystem faulty;
  ScopedFileSystem installed(faulty);
  db::OpenError error;
  auto file = DatabaseFile::open(path_, error);
  ASSERT_TRUE(file) << error.detail;
  file->setCacheLimit(0);
  EXPECT_EQ(keysIn(*file), kept);  // purges every leaf it reads, and lets go of them
  EXPECT_TRUE(file->inWriteTransaction());
  ASSERT_TRUE(file->commit());
  ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, 1, "new"));
  // The journal is written; the first write to the database is torn, and everything after
  // it fails.
  faulty.reset();
  faulty.failAt(FaultyFileSystem::kWrite, 2, /*sticky=*/true, /*tornWrite=*/true);
  EXPECT_FALSE(file->commit());
  file.reset();
  faulty.reset();
  EXPECT_EQ(keysOnNextOpen(), kept);
}

// The journal's file is made by the first commit of an opening, written over by the later
// ones, made again when it has gone, and removed when the file is closed.
TEST_F(JournalTest, OneRowCommitsWithFewFileOperations) {
  FaultyFileSystem faulty;
  ScopedFileSystem installed(faulty);
  auto file = reopenCommitted();
  auto commitOneRow = [&](int32_t key, uint64_t creates, uint64_t flushes) {
    ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, key, "one more"));
    faulty.reset();
    ASSERT_TRUE(file->commit());
    EXPECT_EQ(faulty.count(FaultyFileSystem::kCreate), creates) << key;
    EXPECT_EQ(faulty.count(FaultyFileSystem::kFlush), flushes) << key;
    EXPECT_EQ(faulty.count(FaultyFileSystem::kRemove), 0u) << key;
    EXPECT_EQ(faulty.count(FaultyFileSystem::kExtend), 0u) << key;
    EXPECT_EQ(faulty.count(FaultyFileSystem::kWrite), 3u) << key;  // journal, the leaf, the header
    EXPECT_TRUE(dbtest::fileExists(journal()));
  };
  commitOneRow(401, 1, 3);  // journal, its folder, the leaf with the header
  commitOneRow(403, 0, 2);  // journal, the leaf with the header
  commitOneRow(405, 0, 2);
  std::remove(journal().c_str());
  commitOneRow(407, 1, 3);
  faulty.reset();
  ASSERT_TRUE(file->close());
  EXPECT_EQ(faulty.count(FaultyFileSystem::kRemove), 1u);
  EXPECT_FALSE(dbtest::fileExists(journal()));
}

// A commit cut short under the first journal layout (before this one described its commit)
// is still put back: with its flag set and the pages being written, or before its flag
// reached the file.
TEST_F(JournalTest, ACommitCutShortUnderTheFirstJournalLayoutIsPutBack) {
  {
    auto file = reopenCommitted();
    change(*file);
    ASSERT_TRUE(file->close());
  }
  const std::string changed = dbtest::readFile(path_);
  // The journal as the first layout wrote it: length and header before, then the old images.
  std::string journalBytes(4 + 4 + 8 + kHeaderSize + 4, '\0');
  auto* record = reinterpret_cast<uint8_t*>(journalBytes.data());
  const uint32_t salt = 77;
  db::bytes::put32(record, 0x434E4A31);  // "CNJ1"
  db::bytes::put32(record + 4, salt);
  db::bytes::put64(record + 8, committed_.size());
  std::memcpy(record + 16, committed_.data(), kHeaderSize);
  db::bytes::put32(record + 16 + kHeaderSize, db::pagestore::crc32(0, record, 16 + kHeaderSize));
  for (uint32_t page = 0; pageOffset(page + 1) <= committed_.size(); ++page) {
    std::string image = committed_.substr(pageOffset(page), kPageSize);
    if (image == changed.substr(pageOffset(page), kPageSize)) continue;
    std::string pageRecord(4 + kPageSize + 4, '\0');
    auto* bytes = reinterpret_cast<uint8_t*>(pageRecord.data());
    db::bytes::put32(bytes, page);
    image.copy(pageRecord.data() + 4, kPageSize);
    uint8_t seed[4];
    db::bytes::put32(seed, salt);
    db::bytes::put32(bytes + 4 + kPageSize,
                     db::pagestore::crc32(db::pagestore::crc32(0, seed, 4), bytes, 4 + kPageSize));
    journalBytes += pageRecord;
  }
  std::string flagSet = changed, flagNotYet = changed;  // every page written, the header as each state has it
  committed_.copy(flagNotYet.data(), kHeaderSize);
  db::bytes::put32(reinterpret_cast<uint8_t*>(flagSet.data()) + kHeaderOpenFlag, 1);
  db::bytes::put32(reinterpret_cast<uint8_t*>(flagSet.data()) + kHeaderTransaction,
                   db::bytes::get32(reinterpret_cast<const uint8_t*>(committed_.data()) + kHeaderTransaction) + 1);
  for (const std::string* cutShort : {&flagSet, &flagNotYet}) {
    dbtest::writeFile(path_, *cutShort);
    dbtest::writeFile(journal(), journalBytes);
    EXPECT_EQ(keysOnNextOpen(), committedKeys());
    EXPECT_TRUE(dbtest::readFile(path_) == committed_);
  }
}

// Journals found beside a file: what each means.
TEST_F(JournalTest, TornStaleAndForeignJournals) {
  std::string flagSet = committed_;
  db::bytes::put32(reinterpret_cast<uint8_t*>(flagSet.data()) + kHeaderOpenFlag, 1);
  db::bytes::put32(reinterpret_cast<uint8_t*>(flagSet.data()) + kHeaderTransaction,
                   db::bytes::get32(reinterpret_cast<const uint8_t*>(committed_.data()) + kHeaderTransaction) + 5);
  auto writeJournal = [&](const std::string& recordedHeader) {
    db::pagestore::JournalHeader header;
    header.fileLength = committed_.size();
    recordedHeader.copy(reinterpret_cast<char*>(header.header), kHeaderSize);
    db::pagestore::JournalWriter writer(db::pagestore::fileSystem(), journal());
    ASSERT_TRUE(writer.begin(header));
    ASSERT_TRUE(writer.finish());
  };
  std::string olderHeader = committed_.substr(0, kHeaderSize);
  olderHeader[kHeaderTransaction + 3] = char(olderHeader[kHeaderTransaction + 3] - 1);

  struct Case {
    const char* name;
    const std::string& file;
    std::function<void()> makeJournal;
    bool opens;
    bool journalRemains;
  };
  std::vector<Case> cases = {
      {"stale: the commit finished", committed_, [&] { writeJournal(olderHeader); }, true, false},
      {"torn before its header was complete", committed_, [&] { dbtest::writeFile(journal(), "CNJ1\0\0"); }, true, false},
      {"flag set, no journal", flagSet, [] {}, false, false},
      {"flag set, torn journal", flagSet, [&] { dbtest::writeFile(journal(), std::string(40, 'x')); }, false, true},
      {"flag set, journal of another change", flagSet, [&] { writeJournal(olderHeader); }, false, true},
  };
  for (const Case& c : cases) {
    dbtest::writeFile(path_, c.file);
    std::remove(journal().c_str());
    c.makeJournal();
    db::OpenError error;
    auto file = DatabaseFile::open(path_, error);
    EXPECT_EQ(bool(file), c.opens) << c.name;
    if (file) {
      EXPECT_EQ(keysIn(*file), committedKeys()) << c.name;
    } else {
      EXPECT_EQ(error.code, 100) << c.name;
      EXPECT_EQ(error.message, "Unable to open database file") << c.name;
      EXPECT_EQ(error.reason, db::OpenFailure::InterruptedTransaction) << c.name;
      EXPECT_EQ(error.journalBeside, c.journalRemains) << c.name;  // the answer the chooser acts on
    }
    EXPECT_EQ(dbtest::fileExists(journal()), c.journalRemains) << c.name;
  }
}

// When the system cannot tell whether a journal lies beside the file, the file may need it:
// opening fails as an I/O error, never as a file some other program left half changed.
TEST_F(JournalTest, AJournalThatCannotBeLookedForFailsTheOpeningAsAnIoError) {
  std::string flagSet = committed_;
  db::bytes::put32(reinterpret_cast<uint8_t*>(flagSet.data()) + kHeaderOpenFlag, 1);
  FaultyFileSystem faulty;
  ScopedFileSystem installed(faulty);
  for (const std::string* bytes : {&committed_, &flagSet}) {
    dbtest::writeFile(path_, *bytes);
    faulty.failAt(FaultyFileSystem::kLookUp, 1);
    db::OpenError error;
    EXPECT_FALSE(DatabaseFile::open(path_, error));
    EXPECT_EQ(error.reason, db::OpenFailure::IoError);
    EXPECT_NE(error.detail.find("journal"), std::string::npos) << error.detail;
    EXPECT_TRUE(dbtest::readFile(path_) == *bytes);
  }
}

// Something put at the journal's name — a link to a file elsewhere, a FIFO — is never
// written through or waited on: a commit replaces it, before the first commit of an opening
// or in place of the journal kept between commits, and opening refuses a FIFO there.
TEST_F(JournalTest, ALinkOrAFifoWithTheJournalsNameIsNeverWrittenThroughOrWaitedOn) {
  const std::string outside = dir_.file("outside.txt");
  dbtest::writeFile(outside, "not a journal");
  auto file = reopenCommitted();
  ASSERT_EQ(::symlink(outside.c_str(), journal().c_str()), 0);
  change(*file);
  ASSERT_TRUE(file->commit());
  EXPECT_EQ(dbtest::readFile(outside), "not a journal");
  struct stat kept;
  ASSERT_EQ(::lstat(journal().c_str(), &kept), 0);
  EXPECT_TRUE(S_ISREG(kept.st_mode));
  std::remove(journal().c_str());
  ASSERT_EQ(::symlink(outside.c_str(), journal().c_str()), 0);
  ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, 9998, "after the link"));
  ASSERT_TRUE(file->commit());
  EXPECT_EQ(dbtest::readFile(outside), "not a journal");
  std::remove(journal().c_str());
  ASSERT_EQ(::mkfifo(journal().c_str(), 0600), 0);
  ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, 9999, "after the fifo"));
  ASSERT_TRUE(file->close());
  EXPECT_FALSE(dbtest::fileExists(journal()));

  ASSERT_EQ(::mkfifo(journal().c_str(), 0600), 0);
  db::OpenError error;
  EXPECT_FALSE(DatabaseFile::open(path_, error));
  EXPECT_EQ(error.reason, db::OpenFailure::IoError);
  EXPECT_NE(error.detail.find("not a regular file"), std::string::npos) << error.detail;
  std::remove(journal().c_str());
  std::vector<int32_t> expected = changedKeys();
  expected.push_back(9998);
  expected.push_back(9999);
  EXPECT_EQ(keysOnNextOpen(), expected);
}

// A database whose name leaves no room for "-journal" in a file name's 255 bytes still has a
// journal of its own beside it, and a commit cut short is undone through it.
TEST_F(JournalTest, TheLongestNamesHaveJournalsOfTheirOwn) {
  const std::string longest = dir_.file(std::string(251, 'n') + ".rdb");
  const std::string sibling = dir_.file(std::string(251, 'n') + ".RDB");
  path_ = longest;
  EXPECT_NE(journal(), db::pagestore::journalPathFor(sibling));
  EXPECT_LE(journal().size() - dir_.path().size() - 1, 255u);
  EXPECT_EQ(journal().substr(0, dir_.path().size() + 200), longest.substr(0, dir_.path().size() + 200));
  FaultyFileSystem faulty;
  ScopedFileSystem installed(faulty);
  auto file = reopenCommitted();
  change(*file);
  faulty.failAt(FaultyFileSystem::kWrite, 2);  // the journal is complete; the first page write fails
  EXPECT_FALSE(file->commit());
  file->abandon();
  faulty.reset();
  EXPECT_TRUE(dbtest::fileExists(journal()));
  EXPECT_EQ(keysOnNextOpen(), committedKeys());
}

TEST_F(JournalTest, AFileLeftInTheMiddleOfAChangeCanBeInspectedAndItsFlagCleared) {
  std::string flagSet = committed_;
  db::bytes::put32(reinterpret_cast<uint8_t*>(flagSet.data()) + kHeaderOpenFlag, 1);
  dbtest::writeFile(path_, flagSet);
  db::OpenError error;
  ASSERT_FALSE(DatabaseFile::open(path_, error));
  {
    auto file = DatabaseFile::openForInspection(path_, error);
    ASSERT_TRUE(file) << error.detail;
    EXPECT_TRUE(db::tree::checkStructure(*file).empty());
    EXPECT_EQ(keysIn(*file), committedKeys());
    EXPECT_EQ(dbtest::insertKeyed(*file, dbtest::kTable, 1, "no").code(), db::code::kWrite);
    ASSERT_TRUE(file->clearOpenTransactionFlag());
    ASSERT_TRUE(file->close());
  }
  EXPECT_TRUE(dbtest::readFile(path_) == committed_);
  EXPECT_EQ(keysOnNextOpen(), committedKeys());
  auto normal = DatabaseFile::open(path_, error);
  EXPECT_EQ(normal->clearOpenTransactionFlag().code(), db::code::kWrite);  // only for inspection
}

// A change cut short by a program that writes the flag at its beginning leaves rows whose
// IDs the header has not counted; once the repair keeps them, those IDs are never given again.
TEST_F(JournalTest, ARepairedFileNeverGivesOutTheRowIdsOfTheChangeItKept) {
  const uint32_t countedBefore = db::bytes::get32(reinterpret_cast<const uint8_t*>(committed_.data()) + kHeaderNextRowId);
  {
    auto file = reopenCommitted();
    for (int32_t k = 1; k <= 5; ++k) ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, 1000 + k, "kept"));
    ASSERT_TRUE(file->close());
  }
  std::string left = dbtest::readFile(path_);
  db::bytes::put32(reinterpret_cast<uint8_t*>(left.data()) + kHeaderNextRowId, countedBefore);
  db::bytes::put32(reinterpret_cast<uint8_t*>(left.data()) + kHeaderOpenFlag, 1);
  dbtest::writeFile(path_, left);
  db::RepairOutcome outcome = db::RepairInterruptedTransaction(path_);
  ASSERT_TRUE(outcome.repaired) << outcome.error;
  db::OpenError error;
  auto file = DatabaseFile::open(path_, error);
  ASSERT_TRUE(file) << error.detail;
  uint32_t largest = 0;
  for (const std::string& row : dbtest::scanRows(*file, dbtest::kTable, {0}))
    largest = std::max(largest, db::pagestore::page::rowId(reinterpret_cast<const uint8_t*>(row.data())));
  ASSERT_GE(largest, countedBefore);  // the kept rows lie beyond what the header counted
  uint32_t rowId = 0;
  ASSERT_TRUE(db::tree::insertRow(*file, dbtest::kTable, dbtest::row({dbtest::integer(0, 2000), dbtest::text(1, "new")}), {0}, true, &rowId));
  EXPECT_GT(rowId, largest);
}

}  // namespace
