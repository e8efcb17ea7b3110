// The tool when the disk fails, run in-process over failing file systems: a scan cut short by
// a read error answers with the error, never with the rows read before it; a COMMIT that the
// disk refused is rolled back, and nothing reported unsaved reaches the file later (neither a
// later COMMIT nor the save at exit); a damaged file makes .check fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "Shell.h"
#include "db/pagestore/Bytes.h"
#include "db/pagestore/Format.h"
#include "db/Database.h"
#include "db/tree/Tree.h"
#include "support/CountingFileSystem.h"
#include "support/Rows.h"
#include "support/RunTool.h"
#include "support/TempDir.h"
#include "tests/support/FaultInjection.h"

namespace dbtest {
namespace {

using testsupport::FaultyFileSystem;

struct Answer {
  std::string out, err;
  bool failed = false;
};

// Runs the inputs through a JSON shell on an open database.
Answer runShell(db::Database& database, const std::vector<std::string>& inputs) {
  std::ostringstream out, err;
  clipnest_db::Shell shell(database, "", true, out, err);
  for (const std::string& input : inputs) shell.run(input);
  return {out.str(), err.str(), shell.failed()};
}

std::string selectAll(const std::string& path) {
  return runTool({"--json", path, "select n from t"}).out;
}

// A database at path with a table t holding the row 1, closed; returns its bytes.
std::string oneRowDatabase(const std::string& path) {
  EXPECT_EQ(runTool({"--create", path, "create table t (n integer)", "insert into t (n) values (1)"}).status, 0);
  return readFile(path);  // closed: no journal beside it
}

// Puts the file back as oneRowDatabase left it, without the journal a failed run may leave.
void putBack(const std::string& path, const std::string& original) {
  writeFile(path, original);
  std::remove((path + "-journal").c_str());
}

TEST(ToolFailures, AScanCutShortByAReadErrorAnswersWithTheError) {
  TempDir folder;
  const std::string path = folder.file("scan.rdb");
  std::vector<std::string> fill = {"--create", path, "create table t (n integer, s varchar)"};
  for (int n = 0; n < 300; ++n) fill.push_back("insert into t (n, s) values (" + std::to_string(n) + ", '" + std::string(400, 'x') + "')");
  ASSERT_EQ(runTool(fill).status, 0);
  const std::string whole = selectAll(path);
  ASSERT_NE(whole.find("[\"299\"]"), std::string::npos);

  int cut = 0;
  for (uint64_t k = 1;; ++k) {
    CountingFileSystem failing;
    testsupport::ScopedFileSystem installed(failing);
    auto database = db::Database::Open(path);
    ASSERT_TRUE(database);
    failing.failFromRead = failing.reads + k;
    Answer answer = runShell(*database, {"select n from t"});
    database->Close();
    if (answer.out == whole) {
      EXPECT_FALSE(answer.failed);
      break;  // the scan read everything before the reads began to fail
    }
    ++cut;
    EXPECT_EQ(answer.out.rfind("{\"error\":{\"code\":103,", 0), 0u) << "read " << k << ": " << answer.out;
    EXPECT_EQ(answer.out.find('\n'), answer.out.size() - 1) << "read " << k << ": one line, no rows";
    EXPECT_TRUE(answer.failed);
  }
  EXPECT_GT(cut, 10);  // the table spans many pages
}

// A commit the disk refuses, at every write and flush it makes: the tool reports it, rolls the
// transaction back, and later work is saved as usual without what was refused.
TEST(ToolFailures, ARefusedCommitIsRolledBackAndNeverSavedLater) {
  TempDir folder;
  const std::string path = folder.file("commit.rdb");
  const std::string original = oneRowDatabase(path);
  const std::vector<std::string> refused = {"insert into t (n) values (2)", "delete from t where n = 1", "COMMIT"};
  for (bool laterCommit : {true, false}) {
    for (unsigned kind : {FaultyFileSystem::kWrite, FaultyFileSystem::kFlush}) {
      for (uint64_t k = 1;; ++k) {
        putBack(path, original);
        FaultyFileSystem faulty;
        Answer answer;
        bool refusedSome = false;
        {
          testsupport::ScopedFileSystem installed(faulty);
          auto database = db::Database::Open(path);
          ASSERT_TRUE(database);
          faulty.failAt(kind, k, /*sticky=*/false);
          answer = runShell(*database, refused);
          refusedSome = faulty.hasFailed();
          faulty.reset();
          std::vector<std::string> later = {"insert into t (n) values (3)"};
          if (laterCommit) later.push_back("COMMIT");
          Answer after = runShell(*database, later);
          EXPECT_FALSE(after.failed) << after.out << after.err;
          database->Close();
          EXPECT_EQ(database->ErrorCode(), 0) << database->ErrorMessage();
        }
        const std::string what = "failing " + std::to_string(kind) + " #" + std::to_string(k);
        if (!refusedSome) {
          EXPECT_FALSE(answer.failed) << what;
          break;  // the commit made fewer operations of this kind
        }
        EXPECT_TRUE(answer.failed) << what;
        EXPECT_NE(answer.out.find("{\"error\":{\"code\":102,"), std::string::npos) << what << ": " << answer.out;
        EXPECT_EQ(answer.err, "clipnest-db: the changes that could not be saved were rolled back\n") << what;
        EXPECT_EQ(selectAll(path), "{\"fields\":[\"n\"],\"rows\":[[\"1\"],[\"3\"]]}\n") << what;
      }
    }
  }
}

// A disk that fails for good from some write or flush on: a commit that meets it cannot put the
// file back either, so the file is closed; nothing later reaches it, and the next opening finds
// it as it was before that commit or (when the commit's last step had begun) with all of it,
// never a mix, never what came after.
TEST(ToolFailures, ACommitThatClosedTheFileLetsNothingMoreIn) {
  TempDir folder;
  const std::string path = folder.file("closed.rdb");
  const std::string original = oneRowDatabase(path);
  // The file after each commit of the workload: none, the first, the second.
  const std::string states[] = {"{\"fields\":[\"n\"],\"rows\":[[\"1\"]]}\n", "{\"fields\":[\"n\"],\"rows\":[[\"2\"]]}\n",
                                "{\"fields\":[\"n\"],\"rows\":[[\"2\"],[\"3\"]]}\n"};
  int closed = 0;
  for (unsigned kind : {FaultyFileSystem::kWrite, FaultyFileSystem::kFlush}) {
    for (uint64_t k = 1;; ++k) {
      putBack(path, original);
      FaultyFileSystem faulty;
      Answer answer;
      {
        testsupport::ScopedFileSystem installed(faulty);
        auto database = db::Database::Open(path);
        ASSERT_TRUE(database);
        faulty.failAt(kind, k, /*sticky=*/true);
        answer = runShell(*database, {"insert into t (n) values (2)", "delete from t where n = 1", "COMMIT",
                                      "insert into t (n) values (3)", "COMMIT"});
        database->Close();
      }
      if (!faulty.hasFailed()) break;
      const std::string what = "failing " + std::to_string(kind) + " #" + std::to_string(k) + ": " + answer.out + answer.err;
      EXPECT_TRUE(answer.failed) << what;
      const bool uncertain = answer.out.find("{\"error\":{\"code\":105,") != std::string::npos;
      // The commit that failed: the first answer of the two COMMITs that is not ok (2: neither).
      std::vector<std::string> lines;
      std::istringstream answers(answer.out);
      for (std::string line; std::getline(answers, line);) lines.push_back(line);
      ASSERT_EQ(lines.size(), 5u) << what;
      const size_t failedCommit = lines[2] != "{\"ok\":true}" ? 0 : lines[4] != "{\"ok\":true}" ? 1 : 2;
      if (uncertain || answer.out.find("{\"error\":{\"code\":104,") != std::string::npos) {
        ++closed;
        // Said once; the statements refused after it have nothing to roll back.
        const std::string closedLine = "clipnest-db: the database was closed; nothing more is written to it\n";
        const size_t said = answer.err.find(closedLine);
        ASSERT_NE(said, std::string::npos) << what;
        EXPECT_EQ(answer.err.substr(said), closedLine) << what;
      }
      const std::string found = selectAll(path);
      EXPECT_TRUE(found == states[failedCommit] || (uncertain && found == states[failedCommit + 1])) << what << "\nfound " << found;
    }
  }
  EXPECT_GT(closed, 0);
}

TEST(ToolFailures, ACheckThatFindsDamageFails) {
  TempDir folder;
  const std::string path = folder.file("damaged.rdb");
  {
    auto file = newDatabase(path);
    std::string value(4, '\0');
    db::bytes::put32(reinterpret_cast<uint8_t*>(value.data()), db::format::kBlobIndex);
    value.append(std::string("\0\x0F\x42\x3F\0\0\0\x01", 8));  // a long value's index naming row 999999
    ASSERT_TRUE(db::tree::insertRow(*file, db::format::kBlobTree, row({{1, db::format::type::kRaw, value}}), {}, false));
    ASSERT_TRUE(file->close());
  }
  ToolRun text = runTool({path, ".check"});
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find("999999"), std::string::npos) << text.out;
  ToolRun json = runTool({"--json", path, ".check"});
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.out.rfind("{\"problems\":[", 0), 0u) << json.out;
}

}  // namespace
}  // namespace dbtest
