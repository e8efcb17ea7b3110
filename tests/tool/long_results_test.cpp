// A result longer than the rows the tool keeps is written as its rows come: --json gives the
// same line as for any result, the table takes its widths from the rows kept (a wider cell
// later is written whole), and a read error met after rows were written ends the answer with
// the error. A result within the kept rows is written as it always was (the tool's other tests).
#include <gtest/gtest.h>

#include <sstream>

#include "ResultStream.h"
#include "Shell.h"
#include "db/Database.h"
#include "support/CountingFileSystem.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

namespace dbtest {
namespace {

constexpr size_t kRows = clipnest_db::kKeptRows + 50;

// A table t of kRows rows (n, s): s is "x" (or `filler`), and "wide-N" for the rows past the
// kept ones.
std::string longTable(TempDir& folder, const std::string& filler = "x") {
  const std::string path = folder.file("long.rdb");
  std::string script = "create table t (n integer, s varchar)\n";
  for (size_t n = 0; n < kRows; ++n)
    script += "insert into t (n, s) values (" + std::to_string(n) + ", '" +
              (n < clipnest_db::kKeptRows ? filler : "wide-" + std::to_string(n)) + "')\n";
  EXPECT_EQ(runTool({"--create", path}, script).status, 0);
  return path;
}

TEST(ToolLongResults, RowsAreWrittenAsTheyComeInTheKeptRowsWidths) {
  TempDir folder;
  const std::string path = longTable(folder);

  std::string json = "{\"fields\":[\"n\",\"s\"],\"rows\":[";
  for (size_t n = 0; n < kRows; ++n)
    json += std::string(n ? "," : "") + "[\"" + std::to_string(n) + "\",\"" +
            (n < clipnest_db::kKeptRows ? std::string("x") : "wide-" + std::to_string(n)) + "\"]";
  EXPECT_EQ(runTool({"--json", path, "select n, s from t"}).out, json + "]}\n");

  const ToolRun table = runTool({path, "select s, n from t"});
  std::istringstream lines(table.out);
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) all.push_back(line);
  ASSERT_EQ(all.size(), kRows + 2);
  EXPECT_EQ(all[0], "s  n");
  EXPECT_EQ(all[1], "-  ----");
  EXPECT_EQ(all[2], "x  0");
  EXPECT_EQ(all[1 + clipnest_db::kKeptRows], "x  9999");
  EXPECT_EQ(all[2 + clipnest_db::kKeptRows], "wide-10000  10000");
}

TEST(ToolLongResults, AReadErrorAfterRowsWereWrittenEndsTheAnswer) {
  TempDir folder;
  const std::string path = longTable(folder, std::string(2000, 'x'));
  // A disk that stops giving its data from an offset on: from near the end of the file (the
  // rows past the kept ones are read from there) down to its start.
  const size_t size = readFile(path).size();
  size_t partly = 0, whole = 0;
  for (size_t back = 1024; back < size; back += 256 << 10) {
    const size_t offset = size - back;
    CountingFileSystem failing;
    testsupport::ScopedFileSystem installed(failing);
    auto database = db::Database::Open(path);
    if (!database) break;  // the opening itself needs the bytes
    failing.failFromOffset = offset;
    std::ostringstream out, err;
    clipnest_db::Shell shell(*database, path, true, out, err);
    shell.run("select n from t");
    database->Close();
    const std::string answer = out.str();
    if (!shell.failed()) {
      ++whole;  // the bytes past the offset are not the table's
      continue;
    }
    EXPECT_EQ(answer.find('\n'), answer.size() - 1) << "offset " << offset << ": one line";
    if (answer.rfind("{\"error\":{\"code\":103,", 0) == 0) continue;  // cut within the kept rows
    ++partly;
    EXPECT_EQ(answer.rfind("{\"fields\":[\"n\"],\"rows\":[[\"0\"],", 0), 0u) << "offset " << offset;
    EXPECT_NE(answer.find("\"]],\"error\":{\"code\":103,\"message\":"), std::string::npos) << "offset " << offset;
  }
  EXPECT_GT(partly, 0u) << whole << " whole of " << size;
}

}  // namespace
}  // namespace dbtest
