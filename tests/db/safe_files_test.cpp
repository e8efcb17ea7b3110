// Writing files by name (SafeFiles.h): what has the name is replaced only when it is a regular
// file that may be written and is none of the open databases or journals; everything else is
// refused and left as it was, and a link swapped in while the file is written changes nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <map>

#include "db/SafeFiles.h"
#include "db/Database.h"
#include "support/TempDir.h"
#include "tests/support/HostileTargets.h"

namespace dbtest {
namespace {

using db::FileRefusal;
using testsupport::Hostile;

const std::map<Hostile, FileRefusal> kRefusals = {
    {Hostile::LinkOutside, FileRefusal::Link},         {Hostile::Fifo, FileRefusal::NotAFile},
    {Hostile::Device, FileRefusal::NotAFile},          {Hostile::Folder, FileRefusal::NotAFile},
    {Hostile::OpenDatabase, FileRefusal::OpenDatabase}, {Hostile::Journal, FileRefusal::OpenDatabase},
    {Hostile::HardLink, FileRefusal::OpenDatabase},    {Hostile::ReadOnly, FileRefusal::ReadOnly},
};

db::FileFiller text(const std::string& bytes) {
  return [bytes](int fd) { return db::writeAll(fd, bytes); };
}

// A folder holding an open database that has committed (so its journal is beside it), and a
// file outside the folder.
struct Scene {
  TempDir folder, elsewhere;
  testsupport::HostileScene names{folder.path(), folder.file("notes.rdb"), elsewhere.file("victim.txt")};
  std::shared_ptr<db::Database> database;

  Scene() {
    writeFile(names.outside, "the victim's own text\n");
    database = db::Database::Create(names.database);
    database->SQLExecute("create table t (n integer)");
    database->Commit();
  }
};

// Each writer of the engine's face meets each hostile name: refused with the reason and the
// name in its message; the folder (database and journal included) and the file outside are as
// they were.
TEST(SafeFiles, EveryHostileNameIsRefusedByEveryWriterAndLeftAsItWas) {
  const std::vector<std::pair<const char*, std::function<db::FileOutcome(const std::string&)>>> writers = {
      {"writeFileByName", [](const std::string& path) { return db::writeFileByName(path, text("new text\n")); }},
      {"makeFolderByName",
       [](const std::string& path) {
         return db::makeFolderByName(path, [](int folder) { return db::writeFileIn(folder, "1.txt", "one"); });
       }},
      {"removeFileByName", [](const std::string& path) { return db::removeFileByName(path); }},
      {"Database::Create",
       [](const std::string& path) {
         db::OpenError error;
         auto made = db::Database::Create(path, &error);
         return made ? db::FileOutcome{} : db::FileOutcome{FileRefusal::Failed, error.detail};
       }},
  };
  for (const auto& [writer, write] : writers) {
    for (const testsupport::HostileCase& hostile : testsupport::hostileCases()) {
      SCOPED_TRACE(std::string(writer) + " over " + hostile.label);
      Scene scene;
      std::string skipped;
      const std::string target = testsupport::makeHostile(hostile.kind, scene.names, &skipped);
      if (target.empty()) {
        std::cout << hostile.label << " skipped: " << skipped << '\n';
        continue;
      }
      const std::string folderBefore = testsupport::folderSnapshot(scene.folder.path());
      const std::string outsideBefore = testsupport::snapshotOf(scene.names.outside);
      const db::FileOutcome outcome = write(target);
      const bool removable = std::string(writer) == "removeFileByName" && hostile.kind == Hostile::ReadOnly;
      if (removable) {  // removing a read-only file is the folder's business, not the file's
        EXPECT_TRUE(outcome) << outcome.message;
        continue;
      }
      EXPECT_FALSE(outcome);
      FileRefusal expected = kRefusals.at(hostile.kind);
      if (std::string(writer) == "makeFolderByName" && expected != FileRefusal::Link && expected != FileRefusal::OpenDatabase)
        expected = FileRefusal::Exists;  // whatever else has the name is in the way of a new folder
      if (std::string(writer) != "Database::Create") {
        EXPECT_EQ(outcome.refusal, expected) << outcome.message;
      }
      EXPECT_NE(outcome.message.find(target), std::string::npos) << outcome.message;
      EXPECT_EQ(testsupport::folderSnapshot(scene.folder.path()), folderBefore);
      EXPECT_EQ(testsupport::snapshotOf(scene.names.outside), outsideBefore);
    }
  }
}

// A free name gets the file; a regular file is replaced, keeping its permissions; nothing
// part-made stays beside it.
TEST(SafeFiles, AFreeNameOrARegularFileGetsTheWholeFile) {
  TempDir folder;
  const std::string path = folder.file("out.txt");
  ASSERT_TRUE(db::writeFileByName(path, text("first\n")));
  EXPECT_EQ(readFile(path), "first\n");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_TRUE(db::writeFileByName(path, text("second\n")));
  EXPECT_EQ(readFile(path), "second\n");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(testsupport::folderSnapshot(folder.path()), "out.txt: " + testsupport::snapshotOf(path) + "\n");

  // A name that must be free: taken, it is refused and stays as it is.
  const db::FileOutcome taken = db::writeNewFileByName(path, text("third\n"));
  EXPECT_EQ(taken.refusal, FileRefusal::Exists) << taken.message;
  EXPECT_EQ(readFile(path), "second\n");
  ASSERT_TRUE(db::writeNewFileByName(folder.file("fresh.txt"), text("fresh\n")));
  EXPECT_EQ(readFile(folder.file("fresh.txt")), "fresh\n");
  ::unlink(folder.file("fresh.txt").c_str());

  const std::string made = folder.file("pages");
  ASSERT_TRUE(db::makeFolderByName(made, [](int fd) { return db::writeFileIn(fd, "1.txt", "one"); }));
  EXPECT_EQ(readFile(made + "/1.txt"), "one");
  EXPECT_TRUE(db::removeFileByName(path));
  EXPECT_FALSE(fileExists(path));
  EXPECT_TRUE(db::removeFileByName(path));  // a free name is no error
}

// A write that fails, or whose flush fails, leaves what had the name and no part-made file.
TEST(SafeFiles, AFailedWriteOrFlushLeavesTheOldFileAndNothingElse) {
  TempDir folder;
  const std::string path = folder.file("out.txt");
  writeFile(path, "old\n");
  const std::string before = testsupport::folderSnapshot(folder.path());
  db::FileOutcome outcome = db::writeFileByName(path, [](int fd) {
    (void)db::writeAll(fd, "half");
    errno = ENOSPC;
    return false;
  });
  EXPECT_EQ(outcome.refusal, FileRefusal::Failed);
  EXPECT_NE(outcome.message.find("could not be written: No space left on device"), std::string::npos) << outcome.message;
  EXPECT_EQ(testsupport::folderSnapshot(folder.path()), before);

  db::replaceFileFlushForTests([](int) {
    errno = EIO;
    return -1;
  });
  outcome = db::writeFileByName(path, text("new\n"));
  const db::FileOutcome folderOutcome =
      db::makeFolderByName(folder.file("pages"), [](int fd) { return db::writeFileIn(fd, "1.txt", "one"); });
  db::replaceFileFlushForTests(nullptr);
  EXPECT_EQ(outcome.refusal, FileRefusal::Failed);
  EXPECT_NE(outcome.message.find("could not be flushed to the disk: Input/output error"), std::string::npos)
      << outcome.message;
  EXPECT_EQ(folderOutcome.refusal, FileRefusal::Failed);
  EXPECT_EQ(testsupport::folderSnapshot(folder.path()), before);
}

// A racing thread flips the name between nothing and a link to a file outside the folder
// while files are written by name: the file outside never changes, and each write either
// lands as a regular file of its own or is refused as a link.
TEST(SafeFiles, ALinkSwappedInWhileWritingChangesNothingOutside) {
  TempDir folder, elsewhere;
  const std::string victim = elsewhere.file("victim.txt");
  writeFile(victim, "the victim's own text\n");
  const std::string path = folder.file("out.txt");
  int written = 0, refused = 0;
  {
    testsupport::LinkFlipper flipper(path, victim);
    for (int k = 0; k < 2000; ++k) {
      const db::FileOutcome outcome = db::writeFileByName(path, text("export\n"));
      if (outcome) {
        ++written;
        ::unlink(path.c_str());  // the flipper can put its link back
      } else {
        ASSERT_TRUE(outcome.refusal == FileRefusal::Link || outcome.refusal == FileRefusal::Failed) << outcome.message;
        ++refused;
      }
    }
  }
  EXPECT_EQ(readFile(victim), "the victim's own text\n");
  ::unlink(path.c_str());
  EXPECT_EQ(testsupport::folderSnapshot(folder.path()), "");  // no part-made file stays
}

// What a write cut short by a kill leaves under its part-made name is swept, and nothing else:
// not one a writer holds locked, nor a link, a folder or a FIFO of such a name, nor a name that
// only looks like one.
TEST(SafeFiles, ASweepRemovesOnlyLeftoverPartialFiles) {
  TempDir folder, elsewhere;
  const std::string victim = elsewhere.file("victim.txt");
  writeFile(victim, "the victim's own text\n");
  for (const char* leftover : {".notes.rdb.partial-k3x9q0ab", ".No2481234.rdb.partial-00000000"})
    writeFile(folder.file(leftover), "cut short");
  const std::vector<std::string> nearMisses = {
      "notes.rdb", "..partial-abcdefgh", ".x.partial-abcdefg", ".x.partial-abcdefgH", "x.partial-abcdefgh",
      ".x.partial-abcdefgh.rdb", ".x.partial-abcdefghi", ".x.partial_abcdefgh"};
  for (const std::string& name : nearMisses) writeFile(folder.file(name), "mine");
  const std::string held = folder.file(".held.rdb.partial-dddddddd");
  writeFile(held, "a writer at work");
  ASSERT_EQ(::symlink(victim.c_str(), folder.file(".link.partial-aaaaaaaa").c_str()), 0);
  ASSERT_EQ(::mkdir(folder.file(".pages.partial-bbbbbbbb").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(folder.file(".fifo.partial-cccccccc").c_str(), 0644), 0);
  const int writer = ::open(held.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);

  EXPECT_EQ(db::sweepPartialFiles(folder.path()), 2);
  const std::string snapshot = testsupport::folderSnapshot(folder.path());
  for (const char* gone : {".notes.rdb.partial-k3x9q0ab", ".No2481234.rdb.partial-00000000"})
    EXPECT_EQ(snapshot.find(gone), std::string::npos) << snapshot;
  for (const std::string& name : nearMisses) EXPECT_EQ(readFile(folder.file(name)), "mine") << name;
  EXPECT_EQ(readFile(held), "a writer at work");
  EXPECT_EQ(readFile(victim), "the victim's own text\n");
  struct stat info {};
  EXPECT_EQ(::lstat(folder.file(".link.partial-aaaaaaaa").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(::lstat(folder.file(".pages.partial-bbbbbbbb").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(::lstat(folder.file(".fifo.partial-cccccccc").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));

  ::close(writer);  // the writer was killed: its file is a leftover now
  EXPECT_EQ(db::sweepPartialFiles(folder.path()), 1);
  EXPECT_FALSE(fileExists(held));
  EXPECT_EQ(db::sweepPartialFiles(folder.file("no such folder")), 0);
}

// A sweep while a file is written by name, or while a new database is filled under its
// part-made name, leaves that file alone: the write ends whole.
TEST(SafeFiles, ASweepNeverTouchesAWriteUnderWay) {
  TempDir folder;
  int swept = -1;
  const db::FileOutcome written = db::writeFileByName(folder.file("export.txt"), [&](int fd) {
    swept = db::sweepPartialFiles(folder.path());
    return db::writeAll(fd, "whole");
  });
  ASSERT_TRUE(written) << written.message;
  EXPECT_EQ(swept, 0);
  EXPECT_EQ(readFile(folder.file("export.txt")), "whole");

  swept = -1;
  const auto database = db::Database::Create(folder.file("new.rdb"), nullptr, [&](db::Database& made) {
    swept = db::sweepPartialFiles(folder.path());
    made.SQLExecute("create table t (n integer)");
    return !made.Error();
  });
  ASSERT_TRUE(database);
  EXPECT_EQ(swept, 0);
  const auto cursor = database->SQLSelect("select n from t");
  EXPECT_TRUE(cursor && !database->Error()) << database->ErrorMessage();
}

}  // namespace
}  // namespace dbtest
