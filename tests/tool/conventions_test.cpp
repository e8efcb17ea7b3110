// The tool's command-line conventions as a table of command lines: what each prints on each
// stream, and its exit status (0 done, 1 a statement or check failed or the file could not be
// opened, 2 the command line is wrong).
#include <gtest/gtest.h>

#include "support/RunTool.h"
#include "support/TempDir.h"

namespace dbtest {
namespace {

// What a stream must show: exactly a text, or a text somewhere in it.
struct Expect {
  std::string text;
  bool whole;
  bool matches(const std::string& stream) const {
    return whole ? stream == text : stream.find(text) != std::string::npos;
  }
};
Expect is(std::string text) { return {std::move(text), true}; }
Expect has(std::string text) { return {std::move(text), false}; }
const Expect nothing = is("");

struct Case {
  std::vector<std::string> arguments;  // "DB" stands for a database file with a table t
  int status;
  Expect out, err;
};

TEST(ToolConventions, CommandLines) {
  TempDir folder;
  const std::string db = folder.file("t.rdb");
  ASSERT_EQ(runTool({"--create", db, "create table t (n integer)", "insert into t (n) values (1)"}).status, 0);
  const std::string help = runTool({"--help"}).out;
  const std::string version = runTool({"--version"}).out;
  ASSERT_EQ(version.rfind(std::string("clipnest-db ") + CLIPNEST_VERSION + " (database format 1; ", 0), 0u) << version;
  const std::string usage = "Usage: clipnest-db [--create | --new] [--json] [--] FILE [STATEMENT ...]\n"
                            "  or:  clipnest-db --help | --version\n";
  const Case cases[] = {
      {{"--help"}, 0, has("\nExit status: 0 when every statement ran"), nothing},
      {{"-h"}, 0, is(help), nothing},
      {{"--json", "--help", "DB"}, 0, is(help), nothing},
      {{"-V"}, 0, is(version), nothing},
      {{"--version"}, 0, is(version), nothing},
      {{}, 2, nothing, has("clipnest-db: no database file given\n" + usage)},
      {{"--json"}, 2, nothing, has("no database file given")},
      {{"--jsn", "DB"}, 2, nothing, has("clipnest-db: unknown option --jsn\n" + usage)},
      {{"-x", "DB"}, 2, nothing, has("unknown option -x\n")},
      {{"--json=yes", "DB"}, 2, nothing, has("unknown option --json=yes\n")},
      {{"--help=x"}, 2, nothing, has("unknown option --help=x\n")},
      {{"--", "DB", "select n from t"}, 0, is("n\n-\n1\n"), nothing},
      {{"--json", "--", "DB", "select n from t"}, 0, is("{\"fields\":[\"n\"],\"rows\":[[\"1\"]]}\n"), nothing},
      // The options end at the file: what follows is a statement, even "--help".
      {{"--json", "DB", "--help"}, 1, has("{\"error\":{\"code\":1,\"message\":\"Not a statement: --help ("), nothing},
      {{"--json", "DB", "select x from t"}, 1, is("{\"error\":{\"code\":206,\"message\":\"Unknown column: x\"}}\n"), nothing},
      {{"DB", "select x from t", "select n from t"}, 1, is("n\n-\n1\n"), is("Error 206: Unknown column: x\n")},
      {{"DB", ".nothing"}, 1, nothing, has("Error 1: Unknown command .nothing")},
      {{"DB", ".check"}, 0, is("ok\n"), nothing},
      {{folder.file("missing.rdb"), ".tables"}, 1, nothing, has("Unable to open database file")},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments;
    std::string line = "clipnest-db";
    for (const std::string& argument : c.arguments) {
      arguments.push_back(argument == "DB" ? db : argument);
      line += " " + argument;
    }
    ToolRun run = runTool(arguments);
    EXPECT_EQ(run.status, c.status) << line << "\n" << run.err;
    EXPECT_TRUE(c.out.matches(run.out)) << line << "\nout: " << run.out;
    EXPECT_TRUE(c.err.matches(run.err)) << line << "\nerr: " << run.err;
  }
}

}  // namespace
}  // namespace dbtest
