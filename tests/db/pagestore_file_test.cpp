// Creating and opening database files: the bytes of a new file, the checks at open, the
// lock that keeps a file to one opener, and files that can only be read.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/DatabaseFile.h"
#include "db/pagestore/Format.h"
#include "db/Database.h"
#include "db/tree/Check.h"
#include "support/Rows.h"
#include "support/TempDir.h"
#include "tests/support/FaultInjection.h"

namespace {

using db::pagestore::DatabaseFile;
using namespace db::format;

// Word `index` covers bytes 4 * index to 4 * index + 3, so word 3 is bytes 12 to 15. No bound is
// checked, so the caller must pass a string that long.
uint32_t word(const std::string& bytes, size_t index) {
  return db::bytes::get32(reinterpret_cast<const uint8_t*>(bytes.data()) + 4 * index);
}

void setWord(std::string& bytes, size_t index, uint32_t value) {
  db::bytes::put32(reinterpret_cast<uint8_t*>(bytes.data()) + 4 * index, value);
}

// create() leaves its write transaction open, so the commit is what completes the file. The bytes
// are read while the file is still open, which shows that commit() alone writes everything. The
// size is 64 header bytes plus 4 pages of 8192: 64 + 32768 = 32832.
TEST(PagestoreFile, NewCommittedFileHasFourPagesAndItsHeaderWords) {
  dbtest::TempDir dir;
  std::string path = dir.file("new.rdb");
  db::OpenError error;
  auto file = DatabaseFile::create(path, error);
  ASSERT_TRUE(file) << error.detail;
  EXPECT_TRUE(file->inWriteTransaction());
  ASSERT_TRUE(file->commit());
  std::string bytes = dbtest::readFile(path);
  EXPECT_EQ(bytes.size(), 32832u);
  EXPECT_EQ(word(bytes, 0), 0xFEEDDBDBu);
  EXPECT_EQ(word(bytes, 1), 1u);
  EXPECT_EQ(word(bytes, 2), 1u);
  // This is the open-transaction flag. A commit must leave it at 0, because a file with 1 here and
  // no journal beside it is refused as interrupted.
  EXPECT_EQ(word(bytes, 3), 0u);
  EXPECT_EQ(word(bytes, 4), 4u);
  EXPECT_EQ(word(bytes, 5), 0u);
  for (size_t i = 6; i < 16; ++i) EXPECT_EQ(word(bytes, i), 0u);
  // Page 0 is the master catalog, pages 1 to 3 the catalog trees, each its own lineage.
  EXPECT_EQ(word(bytes.substr(pageOffset(0)), 0), kCatalogLeaf);
  // substr() drops everything before the page, so the word indexes below count from the start of
  // page n.
  for (uint32_t n = 1; n <= 3; ++n) {
    EXPECT_EQ(word(bytes.substr(pageOffset(n)), 0), kTableLeaf);
    EXPECT_EQ(word(bytes.substr(pageOffset(n)), 1), n);
  }
  ASSERT_TRUE(file->close());
  EXPECT_EQ(dbtest::readFile(path), bytes);  // nothing left to write
  EXPECT_FALSE(dbtest::fileExists(path + "-journal"));
}

TEST(PagestoreFile, OpenChecksTheHeader) {
  dbtest::TempDir dir;
  std::string path = dir.file("a.rdb");
  db::OpenError error;
  // Closing commits the transaction that create() left open, so no separate commit is needed to
  // get a complete file.
  ASSERT_TRUE(DatabaseFile::create(path, error)->close());
  std::string good = dbtest::readFile(path);

  struct Case {
    const char* name;
    std::string bytes;
    db::OpenFailure reason;
  };
  // Each variant differs from a good file in one place, so the reason reported can come from one
  // check.
  std::string badMagic = good, badVersion = good, flagSet = good;
  setWord(badMagic, 0, 0x12345678);
  setWord(badVersion, 1, 2);
  setWord(flagSet, 3, 1);
  // The 40-byte case still holds every nonzero header word (0 to 9 are present) and is refused for
  // its length. The 64-byte case has a sound header but none of the four pages, which counts as
  // damage and not as a foreign file.
  std::vector<Case> cases = {
      {"empty", "", db::OpenFailure::NotADatabase},
      {"short header", good.substr(0, 40), db::OpenFailure::NotADatabase},
      {"magic", badMagic, db::OpenFailure::NotADatabase},
      {"version", badVersion, db::OpenFailure::UnsupportedVersion},
      {"open-transaction flag", flagSet, db::OpenFailure::InterruptedTransaction},
      {"header only", good.substr(0, 64), db::OpenFailure::Damaged},
  };
  for (const Case& c : cases) {
    dbtest::writeFile(path, c.bytes);
    auto file = DatabaseFile::open(path, error);
    EXPECT_FALSE(file) << c.name;
    // Code and message are the same for every case; the reason tells them apart.
    EXPECT_EQ(error.code, 100) << c.name;
    EXPECT_EQ(error.message, "Unable to open database file") << c.name;
    EXPECT_EQ(error.reason, c.reason) << c.name;
    EXPECT_FALSE(error.detail.empty()) << c.name;
  }
  EXPECT_FALSE(DatabaseFile::open(dir.file("missing.rdb"), error));
  EXPECT_EQ(error.reason, db::OpenFailure::CannotOpen);
  // A directory exists but is no file to open, and gives the same reason as a missing path.
  EXPECT_FALSE(DatabaseFile::open(dir.path(), error));
  EXPECT_EQ(error.reason, db::OpenFailure::CannotOpen);
}

TEST(PagestoreFile, OpenLoadsTheHeaderValues) {
  dbtest::TempDir dir;
  std::string path = dir.file("a.rdb");
  db::OpenError error;
  {
    auto file = DatabaseFile::create(path, error);
    // A new file gives out 4 first. The counter must reach the disk at close, or the next opening
    // would give out 4 again instead of 5.
    EXPECT_EQ(file->takeRowId(), 4u);
    ASSERT_TRUE(file->close());  // writes the counter although nothing else changed
  }
  auto file = DatabaseFile::open(path, error);
  ASSERT_TRUE(file) << error.detail;
  EXPECT_EQ(file->transactionNumber(), 2u);
  EXPECT_EQ(file->takeRowId(), 5u);
  EXPECT_EQ(file->pageCount(), 4u);
  // Neither opening the file nor taking row ID 5 above begins a write transaction.
  EXPECT_FALSE(file->inWriteTransaction());
}

TEST(PagestoreFile, OneOpenerPerFile) {
  dbtest::TempDir dir;
  std::string path = dir.file("a.rdb");
  db::OpenError error;
  auto first = DatabaseFile::create(path, error);
  ASSERT_TRUE(first && first->commit());  // a new file has its name from its first commit on
  for (bool create : {false, true}) {
    auto second = create ? DatabaseFile::create(path, error) : DatabaseFile::open(path, error);
    EXPECT_FALSE(second);
    EXPECT_EQ(error.code, 100);
    EXPECT_EQ(error.reason, db::OpenFailure::InUse);
    EXPECT_EQ(error.detail, create ? "The file " + path + " is in use by another program or window."
                                   : "The file is in use by another program or window.");
  }
  EXPECT_FALSE(DatabaseFile::openForInspection(path, error));
  ASSERT_TRUE(first->close());
  EXPECT_TRUE(DatabaseFile::open(path, error)) << error.detail;
}

// A file that grows is made longer ahead, by zero pages that later commits write over; a copy
// taken between two commits opens with every row, those pages free; closing cuts them off.
TEST(PagestoreFile, AGrowingFileIsMadeLongerAheadAndEveryCopyBetweenCommitsIsWhole) {
  dbtest::TempDir dir;
  std::string path = dir.file("a.rdb");
  ASSERT_TRUE(dbtest::newDatabase(path)->close());
  db::OpenError error;
  auto file = DatabaseFile::open(path, error);
  int32_t key = 0;
  // Adds rows until the page count changes, then commits. A split may add more than one page, so
  // callers compare with pageCount() and not with a fixed step. A failed ASSERT leaves the lambda,
  // not the test.
  auto growOnePage = [&] {
    const uint32_t pages = file->pageCount();
    while (file->pageCount() == pages) ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, ++key, std::string(2000, 'g')));
    ASSERT_TRUE(file->commit());
  };
  growOnePage();  // the first growth of an opening makes nothing ahead
  EXPECT_EQ(dbtest::readFile(path).size(), pageOffset(file->pageCount()));
  growOnePage();
  const size_t grown = dbtest::readFile(path).size();
  EXPECT_GT(grown, pageOffset(file->pageCount()));
  growOnePage();
  EXPECT_EQ(dbtest::readFile(path).size(), grown);  // written over a page made ahead

  const std::string copy = dir.file("copy.rdb");
  // The copy is taken while the original is open, and the journal is not copied with it. The
  // database file must therefore be complete by itself between commits.
  dbtest::writeFile(copy, dbtest::readFile(path));
  {
    auto copied = DatabaseFile::open(copy, error);
    ASSERT_TRUE(copied) << error.detail;
    EXPECT_EQ(copied->pageCount(), file->pageCount());
    // Keys run from 1 without gaps, so the last key is also the number of rows.
    EXPECT_EQ(dbtest::scanRows(*copied, dbtest::kTable, {0}).size(), size_t(key));
    EXPECT_TRUE(db::tree::checkStructure(*copied).empty());
    // The row is short so that it fits in a page already there; the size check below relies on the
    // copy gaining no page.
    ASSERT_TRUE(dbtest::insertKeyed(*copied, dbtest::kTable, key + 1, "in the copy"));
    ASSERT_TRUE(copied->close());
  }
  EXPECT_EQ(dbtest::readFile(copy).size(), pageOffset(file->pageCount()));  // closing cut the free pages off
  const uint32_t pages = file->pageCount();
  ASSERT_TRUE(file->close());
  EXPECT_EQ(dbtest::readFile(path).size(), pageOffset(pages));
}

// A file system on which every file can only be read, as on a read-only disk.
class ReadOnlyFileSystem final : public db::pagestore::FileSystem {
 public:
  db::Status open(const std::string& path, db::pagestore::OpenMode mode,
                  std::unique_ptr<db::pagestore::File>& out) override {
    if (mode != db::pagestore::OpenMode::ReadOnly) return db::Status::error(db::code::kOpen, "Read-only file system");
    return base().open(path, mode, out);
  }
  db::Status createTemporary(std::unique_ptr<db::pagestore::File>& out) override { return base().createTemporary(out); }
  db::Status remove(const std::string&) override { return db::Status::error(db::code::kWrite, "Read-only file system"); }
  db::Status rename(const std::string&, const std::string&) override {
    return db::Status::error(db::code::kWrite, "Read-only file system");
  }
  db::Status exists(const std::string& path, bool* found) override { return base().exists(path, found); }
  db::Status syncDirectoryOf(const std::string& path) override { return base().syncDirectoryOf(path); }

 private:
  // Names the POSIX file system directly, so a forwarded call cannot come back to this object
  // while it is installed.
  db::pagestore::FileSystem& base() { return db::pagestore::posixFileSystem(); }
};

// Refusing links, the file at the path itself is opened or nothing is: a link there fails as
// the open itself meets it, with no check beforehand that it could be swapped against.
TEST(PagestoreFile, AnOpenThatRefusesLinksOpensNoFileThroughOne) {
  dbtest::TempDir dir;
  const std::string path = dir.file("a.rdb");
  const std::string link = dir.file("link.rdb");
  db::OpenError error;
  ASSERT_TRUE(DatabaseFile::create(path, error)->close());
  ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
  EXPECT_FALSE(DatabaseFile::open(link, error, db::Links::Refuse));
  EXPECT_EQ(error.reason, db::OpenFailure::CannotOpen);
  // The same option accepts the file itself, so the refusal above is due to the link. The opened
  // file is dropped at the end of the statement, which frees the lock for the next line.
  EXPECT_TRUE(DatabaseFile::open(path, error, db::Links::Refuse)) << error.detail;
  EXPECT_TRUE(DatabaseFile::open(link, error)) << error.detail;  // followed by default
}

TEST(PagestoreFile, AFileThatCanOnlyBeReadOpensButRefusesChanges) {
  dbtest::TempDir dir;
  std::string path = dir.file("a.rdb");
  // The database is made before the read-only file system is installed, since nothing could be
  // written afterwards.
  auto created = dbtest::newDatabase(path);
  ASSERT_TRUE(dbtest::insertKeyed(*created, dbtest::kTable, 7, "seven"));
  ASSERT_TRUE(created->close());
  std::string before = dbtest::readFile(path);

  ReadOnlyFileSystem readOnly;
  // Declared after `readOnly`, so it is destroyed first and the installed file system outlives its
  // use.
  testsupport::ScopedFileSystem installed(readOnly);
  db::OpenError error;
  auto file = DatabaseFile::open(path, error);
  ASSERT_TRUE(file) << error.detail;
  EXPECT_EQ(dbtest::scanRows(*file, dbtest::kTable, {0}).size(), 1u);
  db::Status refused = dbtest::insertKeyed(*file, dbtest::kTable, 8, "eight");
  EXPECT_EQ(refused.code(), db::code::kWrite);
  EXPECT_NE(refused.message().find("can only be read"), std::string::npos) << refused.message();
  // The change is refused before a transaction begins, which leaves close() nothing to write and
  // lets it succeed.
  EXPECT_FALSE(file->inWriteTransaction());
  EXPECT_TRUE(file->close());
  // Compared inside EXPECT_TRUE so that a failure does not print two whole files.
  EXPECT_TRUE(dbtest::readFile(path) == before);
  EXPECT_FALSE(DatabaseFile::create(dir.file("new.rdb"), error));
  EXPECT_EQ(error.message, "Unable to create database");
}

// Looking at a file opened for reading only changes nothing of it, not even the purge of the
// rows deleted before it was opened, and still keeps other openers out while it is open.
TEST(PagestoreFile, AFileOpenedForReadingOnlyStaysByteForByteAsItWas) {
  dbtest::TempDir dir;
  const std::string path = dir.file("a.rdb");
  {
    auto made = db::Database::Create(path);
    ASSERT_TRUE(made);
    made->SQLExecute("create table t (n integer)");
    made->SQLExecute("insert into t (n) values (1)");
    made->SQLExecute("insert into t (n) values (2)");
    made->Commit();
    made->SQLExecute("delete from t where n = 2");
    made->Close();
    ASSERT_FALSE(made->Error()) << made->ErrorMessage();
  }
  const std::string before = dbtest::readFile(path);
  struct stat changedBefore {};
  ASSERT_EQ(::stat(path.c_str(), &changedBefore), 0);
  db::OpenError error;
  auto looked = db::Database::Open(path, &error, db::Links::Refuse, db::Access::ReadOnly);
  ASSERT_TRUE(looked) << error.detail;
  EXPECT_FALSE(db::Database::Open(path, &error));
  EXPECT_EQ(error.reason, db::OpenFailure::InUse);
  auto rows = looked->SQLSelect("select n from t");
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->IdxField(1)->StringValue(), "1");
  rows->MoveNext();
  EXPECT_TRUE(rows->eof());
  rows->Close();
  EXPECT_TRUE(looked->Check().empty());
  looked->SQLExecute("insert into t (n) values (3)");
  EXPECT_EQ(looked->ErrorCode(), db::code::kWrite);
  looked->Close();
  EXPECT_TRUE(dbtest::readFile(path) == before);
  struct stat changedAfter {};
  ASSERT_EQ(::stat(path.c_str(), &changedAfter), 0);
  EXPECT_EQ(changedAfter.st_mtim.tv_sec, changedBefore.st_mtim.tv_sec);
  EXPECT_EQ(changedAfter.st_mtim.tv_nsec, changedBefore.st_mtim.tv_nsec);
}

// A process started with a standard descriptor closed gets it back from its next open: the
// file layer keeps neither a database nor a temporary file there.
TEST(PagestoreFile, NoFileIsKeptOnAStandardDescriptor) {
  dbtest::TempDir dir;
  const std::string path = dir.file("a.rdb");
  ASSERT_TRUE(dbtest::newDatabase(path)->close());
  const int saved = ::dup(STDIN_FILENO);
  ASSERT_GE(saved, 0);
  ::close(STDIN_FILENO);
  db::OpenError error;
  auto file = DatabaseFile::open(path, error);
  std::unique_ptr<db::pagestore::File> temporary;
  const db::Status made = db::pagestore::posixFileSystem().createTemporary(temporary);
  const bool stayedClosed = ::fcntl(STDIN_FILENO, F_GETFD) == -1;
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  ASSERT_TRUE(file) << error.detail;
  EXPECT_TRUE(made) << made.message();
  EXPECT_TRUE(stayedClosed);
  EXPECT_TRUE(file->close());
}

}  // namespace
