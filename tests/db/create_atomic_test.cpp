// Creating a database is atomic: it is made whole under a partial name and takes its own only
// then, so a failure, a kill or a power loss at any step leaves no database at the name or the
// whole one; and only a database of this format that nobody has open is ever replaced.
#include <gtest/gtest.h>

#include "db/Database.h"
#include "support/TempDir.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/HostileTargets.h"

namespace dbtest {
namespace {

using testsupport::FaultyFileSystem;
using testsupport::Unflushed;

// A creation as the record window's "New!" makes one: a table and its first row, filled in
// before the file takes its name.
std::shared_ptr<db::Database> createFilled(const std::string& path, db::OpenError* error) {
  return db::Database::Create(path, error, [](db::Database& database) {
    database.SQLExecute("create table records (id varchar(10), text varchar(100))");
    db::DatabaseRecord first;
    first.Column("id", "1");
    first.Column("text", "welcome");
    database.InsertRecord("records", first);
    return !database.Error();
  });
}

// Nothing at the name, or a whole database with the table and its row; empty when so.
std::string judgeName(const std::string& path) {
  if (!fileExists(path)) return {};
  db::OpenError error;
  auto database = db::Database::Open(path, &error);
  if (!database) return "the file at the name does not open: " + error.detail;
  if (!database->Check().empty()) return "the file is damaged: " + database->Check().front();
  auto rows = database->SQLSelect("select text from records");
  if (!rows || rows->eof() || rows->Field("text")->StringValue() != "welcome") return "the file lacks the first row";
  return {};
}

// How many changing file operations a filled creation makes, closing included.
uint64_t changesOfCreation() {
  TempDir folder;
  FaultyFileSystem counting;
  testsupport::ScopedFileSystem installed(counting);
  db::OpenError error;
  EXPECT_TRUE(createFilled(folder.file("a.rdb"), &error)) << error.detail;
  return counting.changingCount();
}

TEST(CreateAtomic, AFilledCreationTakesTheNameWholeAndAFailedFillLeavesNothing) {
  TempDir folder;
  const std::string path = folder.file("a.rdb");
  db::OpenError error;
  ASSERT_TRUE(createFilled(path, &error)) << error.detail;
  EXPECT_EQ(judgeName(path), "");
  EXPECT_EQ(testsupport::folderSnapshot(folder.path()), "a.rdb: " + testsupport::snapshotOf(path) + "\n");

  const std::string other = folder.file("b.rdb");
  EXPECT_FALSE(db::Database::Create(other, &error, [](db::Database&) { return false; }));
  EXPECT_EQ(error.code, 100);
  EXPECT_FALSE(fileExists(other));
  EXPECT_EQ(testsupport::folderSnapshot(folder.path()), "a.rdb: " + testsupport::snapshotOf(path) + "\n");
}

// A database that is closed is replaced; one open elsewhere, or a file of another kind, is not.
TEST(CreateAtomic, OnlyADatabaseNobodyHasOpenIsReplaced) {
  TempDir folder;
  const std::string path = folder.file("a.rdb");
  db::OpenError error;
  ASSERT_TRUE(createFilled(path, &error));
  {
    auto open = db::Database::Open(path, &error);
    const std::string before = readFile(path);
    EXPECT_FALSE(db::Database::Create(path, &error));
    EXPECT_EQ(error.reason, db::OpenFailure::InUse) << error.detail;
    EXPECT_EQ(readFile(path), before);
  }
  auto replaced = db::Database::Create(path, &error);
  ASSERT_TRUE(replaced) << error.detail;
  EXPECT_FALSE(replaced->SQLSelect("select * from records"));  // a new, empty database
  replaced.reset();

  const std::string text = folder.file("precious.txt");
  writeFile(text, "not a database\n");
  EXPECT_FALSE(db::Database::Create(text, &error));
  EXPECT_EQ(error.reason, db::OpenFailure::NotADatabase);
  EXPECT_NE(error.detail.find("not a database of this format"), std::string::npos) << error.detail;
  EXPECT_EQ(readFile(text), "not a database\n");
}

// A failure at each change of a creation, and everything after it failing too (as a process
// killed there): no database at the name, or the whole one.
TEST(CreateAtomic, AFailureAtEveryStepOfCreationLeavesNoDatabaseOrAWholeOne) {
  const uint64_t steps = changesOfCreation();
  ASSERT_GT(steps, 5u);
  for (uint64_t k = 1; k <= steps; ++k) {
    SCOPED_TRACE("failing from change " + std::to_string(k));
    TempDir folder;
    const std::string path = folder.file("a.rdb");
    bool reported = false;
    {
      FaultyFileSystem faulty;
      testsupport::ScopedFileSystem installed(faulty);
      faulty.failAt(FaultyFileSystem::kAnyChange, k);
      db::OpenError error;
      reported = createFilled(path, &error) != nullptr;
    }
    EXPECT_EQ(judgeName(path), "");
    if (reported) {
      EXPECT_TRUE(fileExists(path)) << "a creation reported done left no database";
    }
  }
}

// The power fails at each change of a creation, the disk keeping none, all or a random part of
// what was not flushed: after the restart, no database at the name, or the whole one.
TEST(CreateAtomic, APowerLossAtEveryStepOfCreationLeavesNoDatabaseOrAWholeOne) {
  const uint64_t steps = changesOfCreation();
  for (uint64_t cut = 1; cut <= steps; ++cut) {
    for (uint32_t variant = 0; variant < 6; ++variant) {
      const Unflushed mode = variant == 0 ? Unflushed::DropAll : variant == 1 ? Unflushed::KeepAll : Unflushed::KeepRandom;
      SCOPED_TRACE("power lost at change " + std::to_string(cut) + ", disk variant " + std::to_string(variant));
      TempDir folder;
      const std::string path = folder.file("a.rdb");
      {
        FaultyFileSystem faulty;
        testsupport::ScopedFileSystem installed(faulty);
        faulty.losePowerAt(cut, mode, variant);
        db::OpenError error;
        (void)createFilled(path, &error);
        ASSERT_TRUE(faulty.powerLost());
        ASSERT_TRUE(faulty.restart());
      }
      EXPECT_EQ(judgeName(path), "");
    }
  }
}

}  // namespace
}  // namespace dbtest
