// One opener per database file across processes: a file another process has open is
// refused as in use — by the engine and by the command-line tool — and the lock of a
// process that was killed ends with it, so the file opens again.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "db/Database.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

namespace {

TEST(LockBetweenProcesses, AFileHeldByAnotherProcessIsInUseUntilThatProcessDies) {
  dbtest::TempDir dir;
  const std::string path = dir.file("shared.rdb");
  ASSERT_TRUE(db::Database::Create(path));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    auto database = db::Database::Open(path);
    char opened = database ? '1' : '0';
    (void)!::write(ready[1], &opened, 1);
    for (;;) ::pause();  // holds the file until it is killed
  }
  ::close(ready[1]);
  char opened = 0;
  ASSERT_EQ(::read(ready[0], &opened, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(opened, '1');

  db::OpenError error;
  EXPECT_FALSE(db::Database::Open(path, &error));
  EXPECT_EQ(error.code, 100);
  EXPECT_EQ(error.message, "Unable to open database file");
  EXPECT_EQ(error.reason, db::OpenFailure::InUse);
  EXPECT_FALSE(db::Database::Create(path, &error));  // nor is it replaced
  EXPECT_EQ(error.reason, db::OpenFailure::InUse);

  ::kill(holder, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  auto database = db::Database::Open(path, &error);
  EXPECT_TRUE(database) << error.detail;
}

TEST(LockBetweenProcesses, TheToolRefusesAFileTheProgramHasOpen) {
  dbtest::TempDir dir;
  const std::string path = dir.file("open.rdb");
  auto database = db::Database::Create(path);
  ASSERT_TRUE(database);
  dbtest::ToolRun run = dbtest::runTool({path, ".tables"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("in use"), std::string::npos) << run.err;
  database->Close();
  EXPECT_EQ(dbtest::runTool({path, ".tables"}).status, 0);
}

}  // namespace
