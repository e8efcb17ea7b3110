// The tool's writers of files by name — .export in each format, --create and --new — against
// every hostile name: refused with a message naming the file, the name and the database as they
// were, nothing part-made left, nothing outside the folder changed; and --new makes a database
// that .import and the window take at once.
#include <gtest/gtest.h>

#include <iostream>

#include "db/Database.h"
#include "support/RunTool.h"
#include "support/TempDir.h"
#include "tests/support/HostileTargets.h"

namespace dbtest {
namespace {

using testsupport::Hostile;

bool partialFilesLeft(const std::string& folder) {
  return testsupport::folderSnapshot(folder).find(".partial-") != std::string::npos;
}

// The records the tool lists, one per line.
std::string records(const std::string& database) { return runTool({database, "select id, text from allpagestore"}).out; }

TEST(ToolSafeEdges, EveryWriterRefusesEveryHostileName) {
  const std::vector<std::string> writers = {".export json", ".export md", ".export csv", ".export txt", "--create", "--new"};
  for (const std::string& writer : writers) {
    for (const testsupport::HostileCase& hostile : testsupport::hostileCases()) {
      SCOPED_TRACE(writer + " over " + hostile.label);
      TempDir folder, elsewhere;
      const testsupport::HostileScene scene{folder.path(), folder.file("notes.rdb"), elsewhere.file("victim.txt")};
      writeFile(scene.outside, "the victim's own text\n");
      ASSERT_EQ(runTool({"--new", scene.database}).status, 0);
      // The export runs in a tool that has the database open; --create meets it open here.
      std::shared_ptr<db::Database> holder;
      if (writer.front() == '-') {
        holder = db::Database::Open(scene.database);
        holder->SQLExecute("create table kept (n integer)");
        holder->Commit();  // the journal stays beside the open database from now on
      }
      std::string skipped;
      const std::string target = testsupport::makeHostile(hostile.kind, scene, &skipped);
      if (target.empty()) {
        std::cout << hostile.label << " skipped: " << skipped << '\n';
        continue;
      }
      const std::string listed = holder ? std::string() : records(scene.database);
      const std::string targetBefore = testsupport::snapshotOf(target);
      ToolRun run = writer.front() == '-' ? runTool({writer, target, ".tables"})
                                          : runTool({scene.database, "create table kept (n integer)", writer + " '" + target + "'"});
      EXPECT_EQ(run.status, 1) << run.out << run.err;
      EXPECT_NE(run.err.find(target), std::string::npos) << run.err;
      // The database's own names change with its statements; its records are looked at below.
      const bool ofTheDatabase = hostile.kind == Hostile::OpenDatabase || hostile.kind == Hostile::Journal ||
                                 hostile.kind == Hostile::HardLink;
      if (!ofTheDatabase) {
        EXPECT_TRUE(testsupport::snapshotOf(target) == targetBefore);
      }
      EXPECT_EQ(readFile(scene.outside), "the victim's own text\n");
      EXPECT_FALSE(partialFilesLeft(folder.path()));
      holder.reset();
      EXPECT_EQ(runTool({scene.database, ".check"}).status, 0);
      if (!listed.empty()) {
        EXPECT_EQ(records(scene.database), listed);
      }
    }
  }
}

// A racing thread flips the export's name between nothing and a link to a file outside the
// folder: the file outside never changes.
TEST(ToolSafeEdges, ALinkSwappedInAtTheExportsNameChangesNothingOutside) {
  TempDir folder, elsewhere;
  const std::string database = folder.file("notes.rdb"), victim = elsewhere.file("victim.txt");
  writeFile(victim, "the victim's own text\n");
  ASSERT_EQ(runTool({"--new", database}).status, 0);
  std::vector<std::string> arguments = {database};
  for (int k = 0; k < 200; ++k) arguments.push_back(".export json " + folder.file("out.json"));
  {
    testsupport::LinkFlipper flipper(folder.file("out.json"), victim);
    (void)runTool(arguments);
  }
  EXPECT_EQ(readFile(victim), "the victim's own text\n");
  EXPECT_FALSE(partialFilesLeft(folder.path()));
}

TEST(ToolSafeEdges, NewMakesTheRecordTableAndItsWelcomeRecord) {
  TempDir folder;
  const std::string database = folder.file("fresh.rdb");
  writeFile(folder.file("page.txt"), "an imported page");
  ToolRun made = runTool({"--new", database, ".import " + folder.file("page.txt")});
  EXPECT_EQ(made.status, 0) << made.err;
  const std::string listed = records(database);
  EXPECT_NE(listed.find("1   Welcome to Clipnest!"), std::string::npos) << listed;
  EXPECT_NE(listed.find("an imported page"), std::string::npos) << listed;
  EXPECT_NE(runTool({"--help"}).out.find("--new"), std::string::npos);
}

}  // namespace
}  // namespace dbtest
