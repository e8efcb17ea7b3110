// What the tool takes for a statement: statements spread over lines and several on a line,
// from standard input and from arguments; a text that is no statement is an error, never an
// {"ok":true}; dot commands are whole lines, a byte-order mark before one is passed over;
// .help, .quit and .exit; write errors of standard output; the JSON error of a file that does
// not open; and Ctrl-C, which ends a run as its normal end does.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <sstream>

#include "Interrupt.h"
#include "Options.h"
#include "Shell.h"
#include "db/Database.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

namespace dbtest {
namespace {

std::string notAStatement(const std::string& text) {
  return "{\"error\":{\"code\":1,\"message\":\"Not a statement: " + text +
         " (a statement starts with SELECT, INSERT, UPDATE, DELETE, CREATE TABLE, ALTER TABLE, COMMIT or ROLLBACK; "
         "a command with a dot)\"}}\n";
}

const std::string kOk = "{\"ok\":true}\n";
std::string rows(const std::string& field, const std::string& values) {
  return "{\"fields\":[\"" + field + "\"],\"rows\":[" + values + "]}\n";
}

struct Case {
  std::vector<std::string> statements;  // after "--json FILE"; none: `input` is read
  std::string input;
  int status;
  std::string out;
  std::string afterwards;  // the numbers of t when the run has ended, as "select n from t" gives them
};

TEST(ToolInput, StatementsAsScriptsWriteThem) {
  TempDir folder;
  const std::string path = folder.file("t.rdb");
  ASSERT_EQ(runTool({"--create", path, "create table t (n integer, s varchar)", "insert into t (n, s) values (1, 'a')"}).status, 0);
  const std::string original = readFile(path);
  const Case cases[] = {
      // Over lines, each line end inside a statement that must go on.
      {{}, "insert into t (n, s)\n  values (2,\n 'b;c')\nselect s\nfrom t where n = 2\n", 0, kOk + rows("s", "[\"b;c\"]"), "[\"1\"],[\"2\"]"},
      // Once a line has ended with ";", only ";" ends a statement.
      {{}, "select n from t;\nselect n from t\nwhere n = 1\n;\ninsert into t (n) values (3)\n", 0,
       rows("n", "[\"1\"]") + rows("n", "[\"1\"]") + kOk, "[\"1\"],[\"3\"]"},
      // Several on one line, and a line without the last ";".
      {{}, "insert into t (n) values (4); select count(*) from t;select n from t where n = 4\n", 0,
       kOk + rows("COUNT(*)", "[\"2\"]") + rows("n", "[\"4\"]"), "[\"1\"],[\"4\"]"},
      {{"insert into t (n) values (5);select n from t where n = 5;", "select n from t\nwhere n = 1"}, "", 0,
       kOk + rows("n", "[\"5\"]") + rows("n", "[\"1\"]"), "[\"1\"],[\"5\"]"},
      // A byte-order mark before a dot command, on standard input and in an argument.
      {{}, "\xEF\xBB\xBF.check\n.tables\n", 0, kOk + rows("TableName", "[\"t\"]"), "[\"1\"]"},
      {{"\xEF\xBB\xBF.check"}, "", 0, kOk, "[\"1\"]"},
      // Texts that are no statement; .import without a path does not make its path a statement.
      {{"selec n from t", "garbage here", "-V", "drop nothing", "create index i", ".import", "/tmp/notes.txt"}, "", 1,
       notAStatement("selec n from t") + notAStatement("garbage here") + notAStatement("-V") +
           notAStatement("drop nothing") + notAStatement("create index i") +
           "{\"error\":{\"code\":1,\"message\":\"Use .import PATH... (quote a PATH with blanks)\"}}\n" +
           notAStatement("/tmp/notes.txt"),
       "[\"1\"]"},
      {{}, "where n = 1\n", 1, notAStatement("where n = 1"), "[\"1\"]"},
      // .quit and .exit end the session, saving what came before.
      {{}, "insert into t (n) values (6)\n.quit\ninsert into t (n) values (7)\n", 0, kOk, "[\"1\"],[\"6\"]"},
      {{"insert into t (n) values (8)", ".exit", "insert into t (n) values (9)"}, "", 0, kOk, "[\"1\"],[\"8\"]"},
      {{".help"}, "", 0, clipnest_db::dotCommandsText(), "[\"1\"]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statements.empty() ? "input: " + c.input : "statements: " + c.statements.front());
    writeFile(path, original);
    std::vector<std::string> arguments = {"--json", path};
    arguments.insert(arguments.end(), c.statements.begin(), c.statements.end());
    const ToolRun run = runTool(arguments, c.input);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(runTool({"--json", path, "select n from t"}).out, rows("n", c.afterwards));
  }
}

TEST(ToolInput, AWriteErrorOnTheOutputIsAFailure) {
  TempDir folder;
  const std::string path = folder.file("t.rdb");
  ASSERT_EQ(runTool({"--create", path, "create table t (n integer)", "insert into t (n) values (1)"}).status, 0);
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--help"}, {"--version"}, {"--json", path, "select n from t"}, {path, "select n from t"}, {path, ".check"}}) {
    SCOPED_TRACE(arguments.back());
    const ToolRun run = runToolWith({.output = "/dev/full"}, arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "clipnest-db: write error: No space left on device\n");
  }
  EXPECT_EQ(runToolWith({.output = "/dev/null"}, {path, "select n from t"}).status, 0);
}

TEST(ToolInput, AFileThatDoesNotOpenAnswersInJson) {
  TempDir folder;
  const ToolRun run = runTool({"--json", folder.file("missing.rdb"), ".tables"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.rfind("{\"error\":{\"code\":100,\"message\":\"Unable to open database file: ", 0), 0u) << run.out;
  EXPECT_EQ(run.out.back(), '\n');
  EXPECT_EQ(run.err, "");
}

// Ctrl-C from a script ends its input there, and the session ends as a normal end does: the
// change the tool answered is saved (it used to be lost with the process).
TEST(ToolInput, CtrlCEndsAScriptWithEveryAnsweredChangeSaved) {
  TempDir folder;
  const std::string path = folder.file("t.rdb");
  ASSERT_EQ(runTool({"--create", path, "create table t (n integer)"}).status, 0);
  int input[2], output[2];
  ASSERT_EQ(::pipe(input), 0);
  ASSERT_EQ(::pipe(output), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    for (int fd : {input[0], input[1], output[0], output[1]}) ::close(fd);
    ::execl(CLIPNEST_DB_TOOL, CLIPNEST_DB_TOOL, "--json", path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(output[1]);
  const std::string statement = "delete from t\ninsert into t (n) values (1)\n";
  ASSERT_EQ(::write(input[1], statement.data(), statement.size()), ssize_t(statement.size()));
  std::string answered;
  char buffer[256];
  while (answered.size() < 2 * kOk.size()) {
    const ssize_t got = ::read(output[0], buffer, sizeof buffer);
    ASSERT_GT(got, 0);
    answered.append(buffer, size_t(got));
  }
  EXPECT_EQ(answered, kOk + kOk);
  ::kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(input[1]);
  ::close(output[0]);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(runTool({"--json", path, "select n from t"}).out, rows("n", "[\"1\"]"));
}

// Ctrl-C during .import stops it before its next file, and it says which that is, so that
// running it again from there goes on.
TEST(ToolInput, AnInterruptedImportSaysHowFarItGot) {
  TempDir folder;
  const std::string path = folder.file("t.rdb");
  ASSERT_EQ(runTool({"--create", path, "create table allpagestore(id  varchar,TEXT varchar, URL varchar,DATE varchar)"}).status, 0);
  ASSERT_EQ(::mkdir(folder.file("in").c_str(), 0700), 0);
  for (const char* name : {"a.txt", "b.txt"}) writeFile(folder.file("in/") + name, "text\n");
  auto database = db::Database::Open(path);
  ASSERT_TRUE(database);
  std::ostringstream out, err;
  clipnest_db::Shell shell(*database, path, false, out, err);
  clipnest_db::catchInterrupts();
  std::raise(SIGINT);  // as if it came while the import began
  shell.run(".import " + folder.file("in"));
  clipnest_db::clearInterrupt();
  EXPECT_TRUE(shell.failed());
  EXPECT_EQ(out.str(), "stored 0 of 2 files as 0 records; interrupted, the next is " + folder.file("in/a.txt") + "\n");
  shell.run(".import " + folder.file("in"));
  EXPECT_EQ(out.str().substr(out.str().find('\n') + 1), "stored 2 of 2 files as 2 records\n");
}

}  // namespace
}  // namespace dbtest
