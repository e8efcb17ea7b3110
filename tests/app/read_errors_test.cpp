// A disk that stops giving a database's data part-way through a scan, as the user meets it:
// the chooser refuses to open the database rather than compute the next record number from
// part of it, and the record window shows no record number list rather than part of one.
#include <QFile>

#include "db/pagestore/Format.h"
#include "db/Database.h"
#include "shell/AppGlobals.h"
#include "support/Chooser.h"
#include "support/CountingFileSystem.h"
#include "support/Records.h"
#include "ui/ListBox.h"

namespace {

class ReadErrorWindowTest : public ChooserCommandTest {
 protected:
  void SetUp() override {
    ChooserCommandTest::SetUp();
    std::vector<std::string> ids;
    for (int id = 1; id <= 3000; ++id) ids.push_back(std::to_string(id));
    makeRecordDatabase(dataPath("big.rdb"), ids);  // some twenty leaves, from page 4 on
  }
  std::string path() const { return QFile::encodeName(dataPath("big.rdb")).toStdString(); }
  // Reads fail from a few pages into the table on, however many pages one read takes.
  void failReadsFromTheTable() { counting.failFromOffset = db::format::pageOffset(10); }

  dbtest::CountingFileSystem counting;
  testsupport::ScopedFileSystem installed{counting};
};

}  // namespace

TEST_F(ReadErrorWindowTest, TheChooserOpensNoDatabaseWhoseNumbersCannotAllBeRead) {
  start();
  failReadsFromTheTable();
  doubleClick("big.rdb");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("\"big.rdb\" could not be opened as a database! Its record "
                                     "numbers could not be read completely: "))
      << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains("(error 103)")) << messages[0].toStdString();
  EXPECT_EQ(openTitles(), QStringList({"Select Database!"}));
  EXPECT_EQ(app->globals().currentDatabase, nullptr);
  EXPECT_EQ(app->globals().nextRecordNumber, 0);
}

TEST_F(ReadErrorWindowTest, TheRecordWindowListsNoPartOfTheNumbers) {
  shell::AppGlobals& globals = app->globals();
  globals.databaseName = "big.rdb";
  globals.databaseFile = ui::FolderItem::forPath(dataPath("big.rdb"));
  globals.currentDatabase = db::Database::Open(path());
  ASSERT_TRUE(globals.currentDatabase);
  failReadsFromTheTable();
  ui::Window& window = app->sharedLaunch2();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("The record numbers could not be read completely, so none "
                                     "are listed! Nothing stored was changed. "))
      << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains("(error 103)")) << messages[0].toStdString();
  EXPECT_EQ(window.control<ui::ListBox>("idlist2").ListCount(), 0);
}
