// The command-line tool: creating and opening files, --json answers for every kind of
// statement, errors caused by a statement (and not by an earlier one), escaping, text
// tables, dot commands, statements from standard input and the exit status of opening,
// creating and saving.
#include <gtest/gtest.h>

#include "support/RunTool.h"
#include "support/TempDir.h"

namespace dbtest {
namespace {

// Every test drives the tool through runTool and compares its output and exit status with exact
// text, so the order of statements in a call matters. folder_ gives each test a folder of its own,
// and file() names a database there that does not exist until a run with --create makes it. Later
// runs in the same test open that path again, so what they read also shows that the earlier run
// saved its work.
class Tool : public ::testing::Test {
 protected:
  std::string file() const { return folder_.file("tool.rdb"); }
  TempDir folder_;
};

TEST_F(Tool, JsonAnswersOneLinePerStatement) {
  ToolRun run = runTool({"--create", "--json", file(), "create table t (id integer, name varchar, PRIMARY KEY (id))",
                         "insert into t (id, name) values (2, 'b\"\\')", "INSERT INTO t (id, name) VALUES (1, 'a')",
                         "  select * from t", "insert into t (id) values (1)", "SELECT id FROM t WHERE name = 'a'",
                         "\xEF\xBB\xBFselect id from t where id = 2",
                         "DROP TABLE t", "select nothing from t", "COMMIT"});
  EXPECT_EQ(run.status, 1) << run.err;  // three statements failed
  EXPECT_EQ(run.out,
            "{\"ok\":true}\n"
            "{\"ok\":true}\n"
            "{\"ok\":true}\n"
            "{\"fields\":[\"id\",\"name\"],\"rows\":[[\"1\",\"a\"],[\"2\",\"b\\\"\\\\\"]]}\n"
            "{\"error\":{\"code\":2003,\"message\":\"Insert failed: primary key violation\"}}\n"
            "{\"fields\":[\"id\"],\"rows\":[[\"1\"]]}\n"
            "{\"fields\":[\"id\"],\"rows\":[[\"2\"]]}\n"  // after a byte-order mark
            "{\"error\":{\"code\":1,\"message\":\"Not a statement: DROP TABLE t (a statement starts with SELECT, "
            "INSERT, UPDATE, DELETE, CREATE TABLE, ALTER TABLE, COMMIT or ROLLBACK; a command with a dot)\"}}\n"
            "{\"error\":{\"code\":206,\"message\":\"Unknown column: nothing\"}}\n"
            "{\"ok\":true}\n");
}

TEST_F(Tool, EngineErrorsLeftStandingAreNotReportedAgain) {
  // The insert never gives a value for a, so it breaks the not null rule and adds no row. The
  // delete and update then match nothing and must answer ok; an error carried over from the insert
  // would show up in their lines.
  ToolRun run = runTool({"--create", "--json", file(), "create table t (a integer not null)",
                         "insert into t (b) values (1)", "delete from t where a = 1", "update t set a = 2"});
  EXPECT_EQ(run.out,
            "{\"ok\":true}\n"
            "{\"error\":{\"code\":2003,\"message\":\"NotNull column violation\"}}\n"
            "{\"ok\":true}\n"
            "{\"ok\":true}\n");
}

TEST_F(Tool, EscapesControlCharactersAndInvalidUtf8) {
  ASSERT_EQ(runTool({"--create", file(), "create table t (s varchar)"}).status, 0);
  std::string texts[] = {"tab\there\nnew\x01", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "bad\xFF\xC3(\xE2\x82",
                         "\xED\xA0\x80\xC0\xAF"};
  for (const std::string& text : texts) {
    ASSERT_EQ(runTool({"--json", file(), "insert into t (s) values ('" + text + "')"}).out, "{\"ok\":true}\n");
  }
  ToolRun run = runTool({"--json", file(), "select s from t"});
  EXPECT_EQ(run.out,
            "{\"fields\":[\"s\"],\"rows\":[[\"tab\\there\\nnew\\u0001\"],"
            "[\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"],"
            "[\"bad\\u00ff\\u00c3(\\u00e2\\u0082\"],"
            "[\"\\u00ed\\u00a0\\u0080\\u00c0\\u00af\"]]}\n");
}

// Each cell of a table shows what is stored, so that two different texts never look alike.
TEST_F(Tool, TableCellsSayExactlyWhatIsStored) {
  const std::pair<std::string, std::string> cells[] = {
      {"a\nb", "a\\nb"},                 // a line break
      {"a\\nb", "a\\\\nb"},             // a backslash and an n
      {"esc\x1b[2J", "esc\\x1b[2J"},
      {"c1\xC2\x85\xC2\x9B", "c1\\u0085\\u009b"},
      {"rtl\xE2\x80\xAEtxt\xE2\x81\xA6", "rtl\\u202etxt\\u2066"},
      {"bad\xFF\xC3(", "bad\\xff\\xc3("},
      {"caf\xC3\xA9 \xC2\xA0\xE2\x80\x8F", "caf\xC3\xA9 \xC2\xA0\xE2\x80\x8F"},  // shown as they are
  };
  ASSERT_EQ(runTool({"--create", file(), "create table t (s varchar)"}).status, 0);
  for (const auto& [stored, shown] : cells) {
    ASSERT_EQ(runTool({file(), "delete from t", "insert into t (s) values ('" + stored + "')"}).status, 0);
    const ToolRun run = runTool({file(), "select s from t"});
    EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1), shown + "\n") << shown;
  }
}

TEST_F(Tool, TextTablesAndDotCommands) {
  ASSERT_EQ(runTool({"--create", file(), "create table allpagestore(id  varchar,TEXT varchar, URL varchar,DATE varchar)",
                     "insert into allpagestore (id, TEXT) values (1, 'a\nb')",
                     "insert into allpagestore (id, TEXT, URL) values (10, 'caf\xC3\xA9', 'u')"})
                .status,
            0);
  ToolRun table = runTool({file(), "select id, TEXT, URL from allpagestore"});
  EXPECT_EQ(table.out,
            "id  TEXT  URL\n"
            "--  ----  ---\n"
            "1   a\\nb  \n"
            "10  caf\xC3\xA9  u\n");
  ToolRun dots = runTool({"--json", file(), ".tables", ".schema ALLPAGESTORE", ".check", ".schema nothing", ".drop"});
  EXPECT_EQ(dots.out,
            "{\"fields\":[\"TableName\"],\"rows\":[[\"allpagestore\"]]}\n"
            "{\"fields\":[\"ColumnName\",\"FieldType\",\"IsPrimary\",\"NotNull\"],\"rows\":["
            "[\"DATE\",\"5\",\"false\",\"false\"],[\"id\",\"5\",\"false\",\"false\"],"
            "[\"TEXT\",\"5\",\"false\",\"false\"],[\"URL\",\"5\",\"false\",\"false\"]]}\n"
            "{\"ok\":true}\n"
            "{\"error\":{\"code\":2003,\"message\":\"Unknown table nothing\"}}\n"
            "{\"error\":{\"code\":1,\"message\":\"Unknown command .drop (use .tables, .schema TABLE, .check, .export FORMAT PATH, .import PATH..., .backups, .help or .quit)\"}}\n");
  EXPECT_EQ(runTool({file(), ".check"}).out, "ok\n");
  ToolRun failed = runTool({file(), "select nothing from allpagestore"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err, "Error 206: Unknown column: nothing\n");
}

TEST_F(Tool, ReadsStatementsFromStandardInput) {
  // The blank line gets no answer and the carriage return is not part of the statement: four lines
  // in, three answers out.
  ToolRun run = runTool({"--create", "--json", file()},
                        "create table t (n integer)\n\ninsert into t (n) values (7)\r\nselect n from t\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "{\"ok\":true}\n{\"ok\":true}\n{\"fields\":[\"n\"],\"rows\":[[\"7\"]]}\n");
  // No COMMIT was given, so this row is there because the end of the input saves too.
  EXPECT_EQ(runTool({"--json", file(), "select n from t"}).out, "{\"fields\":[\"n\"],\"rows\":[[\"7\"]]}\n");
}

TEST_F(Tool, ExitStatus) {
  ToolRun missing = runTool({folder_.file("missing.rdb"), "select * from t"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("Unable to open database file"), std::string::npos) << missing.err;

  writeFile(file(), std::string(100, 'x'));
  EXPECT_EQ(runTool({"--json", file()}).status, 1);
  ToolRun notOurs = runTool({"--create", "--json", file()});  // only a database is replaced
  EXPECT_EQ(notOurs.status, 1);
  EXPECT_NE(notOurs.out.find("not a database of this format"), std::string::npos) << notOurs.out;
  EXPECT_EQ(readFile(file()), std::string(100, 'x'));
  ASSERT_EQ(runTool({"--create", file(), "create table t (n integer)"}).status, 1);
  std::remove(file().c_str());
  ASSERT_EQ(runTool({"--create", file(), "create table t (n integer)"}).status, 0);
  ToolRun created = runTool({"--create", "--json", file()});  // replaces the database that is there
  EXPECT_EQ(created.status, 0);
  EXPECT_EQ(runTool({"--json", file(), ".tables"}).out, "{\"fields\":[\"TableName\"],\"rows\":[]}\n");

  EXPECT_EQ(runTool({folder_.file("no folder/x.rdb"), "--create"}).status, 1);
  ToolRun uncreatable = runTool({"--create", folder_.file("no folder/x.rdb")});
  EXPECT_EQ(uncreatable.status, 1);
  EXPECT_NE(uncreatable.err.find("Unable to create database"), std::string::npos) << uncreatable.err;
}

}  // namespace
}  // namespace dbtest
