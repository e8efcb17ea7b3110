// .backups and .backups keep N over a folder that holds, beside the database, sound copies of
// it, a copy of another database whose name starts alike, a damaged copy, a text file, a copy in
// use, a link to the database, a hard link to it, and names that are not backup names.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <regex>
#include <sstream>

#include "Backups.h"
#include "recordmodel/BackupName.h"
#include "Shell.h"
#include "db/Database.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

namespace dbtest {
namespace {

TEST(ToolBackups, BackupNames) {
  const std::pair<const char*, const char*> backups[] = {
      {"notes.rdb", "no2481234.rdb"}, {"notes.rdb", "no99123123595.rdb"}, {"A.rdb", "A.2411000.rdb"},
      {"\xC3\xA9t\xC3\xA9.rdb", "\xC3\xA9t24101000.rdb"}, {"x", "x2411000.rdb"}};
  for (auto [database, name] : backups) EXPECT_TRUE(recordmodel::isBackupName(QString::fromUtf8(database), QString::fromUtf8(name))) << name;
  const std::pair<const char*, const char*> others[] = {
      {"notes.rdb", "no24.rdb"},              // too few digits for a moment
      {"notes.rdb", "no2401011200000.rdb"},   // too many
      {"notes.rdb", "no240101120x.rdb"},      // not digits
      {"notes.rdb", "No2481234.rdb"},         // another first two characters
      {"notes.rdb", "no2400000.rdb"},         // month 0
      {"notes.rdb", "no24999999.rdb"},        // no split into a month, day, hour, minute and second
      {"notes.rdb", "no2481234.txt"},
      {"notes.rdb", "notes.rdb"}};
  for (auto [database, name] : others) EXPECT_FALSE(recordmodel::isBackupName(QString::fromUtf8(database), QString::fromUtf8(name))) << name;
}

// The stamp goes into record one, the record by which .backups tells a copy of this database from
// a copy of another.
void makeDatabase(const std::string& path, const std::string& recordOneStamp) {
  ASSERT_EQ(runTool({"--create", path, "create table allpagestore(id  varchar,TEXT varchar, URL varchar,DATE varchar)",
                     "insert into allpagestore (id, TEXT, URL, DATE) values ('1', 'Welcome', 'site', '" + recordOneStamp + "')"})
                .status,
            0);
}

void setChanged(const std::string& path, time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  // Without AT_SYMLINK_NOFOLLOW, setting the time of the symbolic link would change notes.rdb
  // instead of the link.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

class ToolBackupsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    makeDatabase(database_, "12/1/24 9:00:00 AM");
    makeDatabase(folder_.file("nothing.rdb"), "12/2/24 9:00:00 AM");
    const std::string copy = readFile(database_);
    time_t t = 1'700'000'000;
    // The sound copies get the times +100 to +400 in this order, so no241251000.rdb is the newest
    // of them.
    for (const char* name : {"no241211000.rdb", "no241221000.rdb", "no241231000.rdb", "no241251000.rdb"}) {
      writeFile(folder_.file(name), copy);
      setChanged(folder_.file(name), t += 100);
    }
    writeFile(folder_.file("no241241000.rdb"), readFile(folder_.file("nothing.rdb")));  // another database
    writeFile(folder_.file("no241261000.rdb"), copy.substr(0, copy.size() - 100));        // damaged
    writeFile(folder_.file("no241271000.rdb"), "just a text");
    // The target is relative, so it resolves to the database inside the same folder.
    ASSERT_EQ(::symlink("notes.rdb", folder_.file("no241281000.rdb").c_str()), 0);
    // This name has the form of a backup but shares its file with the database, so it must be
    // neither listed nor removed.
    ASSERT_EQ(::link(database_.c_str(), folder_.file("no241291000.rdb").c_str()), 0);
    writeFile(folder_.file("notes2.rdb"), copy);
    writeFile(folder_.file("no24x.rdb"), copy);
    // These four get +500 to +800, newer than every sound copy. The hard link is left out, as
    // setting its time would set the database's as well.
    for (const char* name : {"no241241000.rdb", "no241261000.rdb", "no241271000.rdb", "no241281000.rdb"})
      setChanged(folder_.file(name), t += 100);
    // Held open until a test resets it; meanwhile this otherwise sound copy is reported as one
    // that does not open.
    inUse_ = db::Database::Open(folder_.file("no241231000.rdb"));  // another window has it open
    ASSERT_TRUE(inUse_);
  }

  // name -> its state (and, for keep, a blank and what was done), from the JSON answer.
  std::map<std::string, std::string> run(const std::string& command, std::string* order = nullptr) {
    auto database = db::Database::Open(database_);
    EXPECT_TRUE(database);
    std::ostringstream out, err;
    clipnest_db::Shell shell(*database, database_, true, out, err);
    shell.run(command);
    EXPECT_FALSE(shell.failed()) << out.str() << err.str();
    const std::string answer = out.str();
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // action column is expected only for keep.
    EXPECT_EQ(answer.rfind(command == ".backups" ? "{\"fields\":[\"name\",\"bytes\",\"changed\",\"state\"],"
                                                 : "{\"fields\":[\"name\",\"bytes\",\"changed\",\"state\",\"action\"],", 0), 0u) << answer;
    // The third group is optional, so one pattern reads both answers: a row with state sound and
    // action kept becomes "sound kept", and without an action just "sound".
    const std::regex row(R"re(\["([^"]*)","\d+","\d{4}-\d\d-\d\d \d\d:\d\d:\d\d","([^"]*)"(?:,"([^"]*)")?\])re");
    std::map<std::string, std::string> rows;
    for (auto it = std::sregex_iterator(answer.begin(), answer.end(), row); it != std::sregex_iterator(); ++it) {
      rows[(*it)[1]] = (*it)[2].str() + ((*it)[3].matched ? " " + (*it)[3].str() : "");
      // The map sorts by name, so the order of the answer has to be collected separately.
      if (order) *order += (*it)[1].str() + " ";
    }
    return rows;
  }

  // Must stay declared before database_, whose initializer uses it. Members are destroyed in
  // reverse order, so inUse_ lets go of its file before the folder object goes.
  TempDir folder_;
  const std::string database_ = folder_.file("notes.rdb");
  std::shared_ptr<db::Database> inUse_;
};

TEST_F(ToolBackupsFolder, ListsEveryBackupNewestFirstWithItsState) {
  std::string order;
  auto rows = run(".backups", &order);
  // The order follows the modification times, not the names: no241241000.rdb (+500) comes before
  // no241251000.rdb (+400).
  EXPECT_EQ(order,
            "no241281000.rdb no241271000.rdb no241261000.rdb no241241000.rdb no241251000.rdb "
            "no241231000.rdb no241221000.rdb no241211000.rdb ");
  EXPECT_EQ(rows["no241251000.rdb"], "sound");
  EXPECT_EQ(rows["no241211000.rdb"], "sound");
  EXPECT_EQ(rows["no241241000.rdb"], "another database: its record one differs from the database's");
  // Only the start of the message is compared; the reason after it is left open.
  EXPECT_EQ(rows["no241231000.rdb"].rfind("does not open: ", 0), 0u) << rows["no241231000.rdb"];
  EXPECT_EQ(rows["no241261000.rdb"].rfind("does not open: ", 0), 0u) << rows["no241261000.rdb"];
  EXPECT_EQ(rows["no241271000.rdb"].rfind("does not open: ", 0), 0u);
  EXPECT_EQ(rows["no241281000.rdb"], "not a file: a symbolic link");
}

TEST_F(ToolBackupsFolder, KeepRemovesOnlySoundCopiesBeyondTheNewest) {
  // Only sound copies count towards N. Four newer entries are not sound, yet no241251000.rdb is
  // still the one kept.
  auto rows = run(".backups keep 1");
  EXPECT_EQ(rows["no241251000.rdb"], "sound kept");
  EXPECT_EQ(rows["no241221000.rdb"], "sound removed");
  EXPECT_EQ(rows["no241211000.rdb"], "sound removed");
  for (const char* left : {"no241231000.rdb", "no241241000.rdb", "no241261000.rdb", "no241271000.rdb", "no241281000.rdb"}) {
    EXPECT_EQ(rows[left].substr(rows[left].size() - 4), "left") << left << ": " << rows[left];
  }
  for (const char* gone : {"no241211000.rdb", "no241221000.rdb"}) EXPECT_FALSE(fileExists(folder_.file(gone))) << gone;
  for (const char* kept : {"notes.rdb", "nothing.rdb", "no241231000.rdb", "no241241000.rdb", "no241251000.rdb",
                           "no241261000.rdb", "no241271000.rdb", "no241281000.rdb", "no241291000.rdb", "notes2.rdb", "no24x.rdb"})
    EXPECT_TRUE(fileExists(folder_.file(kept))) << kept;

  inUse_.reset();  // let go: now it is a sound copy too, and the older of two
  // With 0 even the newest sound copy goes, but the database itself must stay.
  rows = run(".backups keep 0");
  for (const char* gone : {"no241231000.rdb", "no241251000.rdb"}) EXPECT_FALSE(fileExists(folder_.file(gone))) << gone;
  EXPECT_TRUE(fileExists(database_));
}

// Copies of a database holding a deleted row (which an opening for writing would purge) are
// looked at, not changed: listing them leaves every byte and their times, so that keep 1
// afterwards still keeps the newest.
TEST(ToolBackups, ListingChangesNoCopy) {
  TempDir folder;
  const std::string database = folder.file("notes.rdb");
  makeDatabase(database, "12/1/24 9:00:00 AM");
  ASSERT_EQ(runTool({database, "insert into allpagestore (id, TEXT, URL, DATE) values ('2', 'gone', 'k', 'd')",
                     "delete from allpagestore where id = '2'"})
                .status,
            0);
  const std::string copy = readFile(database);
  const char* names[] = {"no241211000.rdb", "no241221000.rdb", "no241231000.rdb"};  // oldest first
  time_t t = 1'700'000'000;
  for (const char* name : names) {
    writeFile(folder.file(name), copy);
    setChanged(folder.file(name), t += 100);
  }
  ToolRun listed = runTool({"--json", database, ".backups"});
  ASSERT_EQ(listed.status, 0) << listed.out << listed.err;
  t = 1'700'000'000;
  for (const char* name : names) {
    struct stat file {};
    ASSERT_EQ(::stat(folder.file(name).c_str(), &file), 0);
    EXPECT_EQ(file.st_mtim.tv_sec, t += 100) << name;
    EXPECT_EQ(file.st_mtim.tv_nsec, 0) << name;
    EXPECT_TRUE(readFile(folder.file(name)) == copy) << name;
  }
  ASSERT_EQ(runTool({"--json", database, ".backups keep 1"}).status, 0);
  EXPECT_TRUE(fileExists(folder.file("no241231000.rdb")));
  EXPECT_FALSE(fileExists(folder.file("no241211000.rdb")));
  EXPECT_FALSE(fileExists(folder.file("no241221000.rdb")));
}

// A database copied from another (cp Notes.rdb Novel.rdb) has the same record one, and its
// backups are named alike: each copy goes to the database whose records it holds more of (one
// made before the two parted is a state of both, and counts as this one's); a record one that
// differs in any field is another database's; a second name of one file counts once.
TEST(ToolBackups, KeepTellsThisDatabasesCopiesFromACopiedTemplatesAndCountsAFileOnce) {
  TempDir folder;
  const std::string notes = folder.file("notes.rdb"), novel = folder.file("novel.rdb");
  makeDatabase(notes, "12/1/24 9:00:00 AM");
  time_t t = 1'700'000'000;
  const auto backUp = [&](const std::string& database, const char* name) {
    writeFile(folder.file(name), readFile(database));
    setChanged(folder.file(name), t += 100);
  };
  const auto add = [&](const std::string& database, const std::string& text) {
    ASSERT_EQ(runTool({database, "insert into allpagestore (id, TEXT, URL, DATE) values ('2', '" + text + "', 'k', 'd')"}).status, 0);
  };
  backUp(notes, "no241211000.rdb");  // before the template was copied: a state of both
  writeFile(novel, readFile(notes));
  add(notes, "notes goes on");
  add(novel, "a novel begins");
  backUp(notes, "no241221000.rdb");
  backUp(novel, "no241231000.rdb");
  backUp(novel, "no241241000.rdb");
  ASSERT_EQ(::link(folder.file("no241221000.rdb").c_str(), folder.file("no241225000.rdb").c_str()), 0);
  makeDatabase(folder.file("other.rdb"), "12/1/24 9:00:00 AM");  // the same DATE, another welcome text
  ASSERT_EQ(runTool({folder.file("other.rdb"), "update allpagestore set TEXT = 'Hello' where id = '1'"}).status, 0);
  backUp(folder.file("other.rdb"), "no241251000.rdb");

  const ToolRun run = runTool({notes, ".backups keep 1"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::map<std::string, std::string> rows;
  std::istringstream lines(run.out);
  const std::regex row(R"((\S+)\s+\d+\s+\S+ \S+\s+(.*\S)\s+(\w+))");  // name, bytes, changed, state, action
  std::smatch found;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, found, row)) rows[found[1]] = found[2].str() + " / " + found[3].str();
  }
  EXPECT_EQ(rows["no241251000.rdb"], "another database: its record one differs from the database's / left");
  EXPECT_EQ(rows["no241241000.rdb"], "another database: its records are those of novel.rdb / left");
  EXPECT_EQ(rows["no241231000.rdb"], "another database: its records are those of novel.rdb / left");
  EXPECT_EQ(rows["no241225000.rdb"], "sound / kept");
  EXPECT_EQ(rows["no241221000.rdb"], "sound (the same file as no241225000.rdb) / kept");
  EXPECT_EQ(rows["no241211000.rdb"], "sound / removed");
  EXPECT_EQ(rows.size(), 6u) << run.out;
  EXPECT_FALSE(fileExists(folder.file("no241211000.rdb")));
  for (const char* left : {"no241221000.rdb", "no241225000.rdb", "no241231000.rdb", "no241241000.rdb", "no241251000.rdb"})
    EXPECT_TRUE(fileExists(folder.file(left))) << left;
}

TEST_F(ToolBackupsFolder, AWrongCountIsAnError) {
  // In turn: no count, a negative one, one with a letter after it, an unknown word, and one
  // argument too many.
  for (const char* command : {".backups keep", ".backups keep -1", ".backups keep 2x", ".backups drop 2", ".backups keep 1 2"}) {
    ToolRun run = runTool({"--json", database_, command});
    EXPECT_EQ(run.status, 1) << command;
    EXPECT_EQ(run.out.rfind("{\"error\":{\"code\":1,\"message\":\"Unknown command .backups", 0), 0u) << command << run.out;
  }
  // This is the oldest sound copy, the first to go if a count were accepted by mistake: reading
  // "2x" as 2 would keep no241251000.rdb and no241221000.rdb and remove this one.
  EXPECT_TRUE(fileExists(folder_.file("no241211000.rdb")));
}

}  // namespace
}  // namespace dbtest
