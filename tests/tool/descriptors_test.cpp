// The tool started with standard input, output or error closed: it does the same work as with
// all three open, what would have gone to the closed stream goes nowhere, and the database is
// never read as the script nor written with the tool's own output.
#include <gtest/gtest.h>

#include "support/RunTool.h"
#include "support/TempDir.h"

namespace dbtest {
namespace {

TEST(ToolDescriptors, AClosedStandardDescriptorChangesNothingButWhereItsTextGoes) {
  TempDir folder;
  const std::string path = folder.file("d.rdb");
  // A stored text that would empty the table if the file were taken for the script.
  ASSERT_EQ(runTool({"--create", path, "create table t (n integer, s varchar)",
                     "insert into t (n, s) values (1, 'x\ndelete from t\n')"}).status, 0);
  const std::string original = readFile(path);
  const std::string script = "select n from t\nselect nosuch from t\n";
  const std::vector<std::vector<std::string>> runs = {
      {path},  // statements from standard input
      {path, "select nosuch from t"},
      {path, "select n, s from t", ".tables", ".check"},
      {"--json", path, "select nosuch from t", "select n from t"},
  };
  for (int closed = 0; closed <= 2; ++closed) {
    for (const auto& arguments : runs) {
      SCOPED_TRACE("descriptor " + std::to_string(closed) + " closed, " + arguments.back());
      const ToolRun expected = runTool(arguments, closed == 0 ? "" : script);
      ASSERT_EQ(readFile(path), original);
      const ToolRun run = runToolWith({.closed = closed}, arguments, script);
      EXPECT_EQ(run.status, expected.status);
      EXPECT_EQ(run.out, closed == 1 ? "" : expected.out);
      EXPECT_EQ(run.err, closed == 2 ? "" : expected.err);
      EXPECT_EQ(readFile(path), original);
      EXPECT_FALSE(fileExists(path + "-journal"));
    }
  }
  const ToolRun check = runTool({path, ".check", "select count(*) from t"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out, "ok\nCOUNT(*)\n--------\n1\n");
}

}  // namespace
}  // namespace dbtest
