// "New!": the title-case clash test over every entry, names that are refused, a new database
// file that holds exactly record one and opens in the record window, and one whose creation
// fails, which leaves no file behind.
#include <QDir>
#include <QFile>

#include "recordmodel/RecordTable.h"
#include "shell/Maker.h"
#include "support/Chooser.h"
#include "support/Folders.h"
#include "support/Records.h"
#include "tests/support/FaultInjection.h"
#include "ui/EditField.h"

TEST_F(ChooserCommandTest, NewDatabaseHoldsRecordOneAndOpensWithNextNumberTwo) {
  writeFile(dataPath("Notes.txt"), "not a database");  // no clash: another extension
  start();
  typeName("Notes and more");  // the field takes 10 characters
  click("new1");
  EXPECT_EQ(messages, QStringList());
  EXPECT_EQ(openTitles(), QStringList({"Clipnest! Notes and .rdb"}));
  const shell::AppGlobals& globals = app->globals();
  EXPECT_EQ(globals.databaseName, "Notes and .rdb");
  EXPECT_EQ(globals.databaseFile->AbsolutePath(), dataPath("Notes and .rdb"));
  EXPECT_EQ(globals.nextRecordNumber, 2);
  ASSERT_TRUE(globals.currentDatabase);
  releaseDatabase();
  const std::vector<FileRow> rows = fileRows(dataPath("Notes and .rdb"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, "1");
  EXPECT_EQ(rows[0].text, recordmodel::welcomeText);
  EXPECT_EQ(rows[0].keywords, shell::makerWebSite);
  EXPECT_EQ(rows[0].date, "09.03.24 14:05:06");
  EXPECT_EQ(dataFolderEntries(), QStringList({"Notes and .rdb", "Notes.txt"}));
}

// Needs a file system that tells case apart; otherwise MyDB.rdb and MYDB.rdb would be one file.
TEST_F(ChooserCommandTest, NamesThatClashInTitleCaseAreRefused) {
  writeFile(dataPath("MyDB.rdb"), "");
  writeFile(dataPath("MYDB.rdb"), "");  // two entries of the name: the clash is told once
  writeFile(dataPath("my db.rdb"), "");
  start();
  // "mydb" and "MYDB" both become "Mydb" and meet two entries, while "My DB" becomes "My Db" and
  // meets only my db.rdb. The messages are the same for all three.
  for (const char* typed : {"mydb", "My DB", "MYDB"}) {
    messages.clear();
    typeName(typed);
    click("new1");
    EXPECT_EQ(messages, QStringList({takenMessage, enterNameMessage})) << typed;
    EXPECT_EQ(typedName(), "") << typed;
  }
  messages.clear();
  typeName("");
  click("new1");
  EXPECT_EQ(messages, QStringList({enterNameMessage}));
  EXPECT_EQ(dataFolderEntries(), QStringList({"MYDB.rdb", "MyDB.rdb", "my db.rdb"}));
  EXPECT_EQ(app->globals().currentDatabase, nullptr);
}

TEST_F(ChooserCommandTest, NamesThatWouldLeaveTheDataFolderAreRefused) {
  start();
  // The NUL is joined on separately because a plain literal would end at it, and the lone
  // surrogate because a literal can't spell it. No name is longer than the field's ten characters,
  // so the refused character is not cut off.
  const QString typedNames[] = {"../up", "a/b", ".", "..", "tab\there", "back\\s",
                                QString("nul") + QChar(0) + "x", "del\x7f", "next\u0085line",
                                "line\u2028break", QString("half") + QChar(0xD800)};
  for (const QString& typed : typedNames) {
    messages.clear();
    chooser().control<ui::EditField>("nameinput").SetText(typed);
    click("new1");
    ASSERT_EQ(messages.size(), 1) << typed.toStdString();
    EXPECT_TRUE(messages[0].startsWith("A name may not contain")) << typed.toStdString();
  }
  EXPECT_EQ(dataFolderEntries(), QStringList());
  // A name such as "../up" would land here, one level above the data folder.
  EXPECT_EQ(QDir(programPath("")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList({"Put data files here!"}));
  EXPECT_EQ(app->globals().databaseFile, nullptr);
}

TEST_F(ChooserCommandTest, NewWithoutTheDataFolderCreatesNothing) {
  start();
  // The folder goes only after the start, so it is the click that finds it missing.
  ASSERT_TRUE(QDir(programPath("Put data files here!")).removeRecursively());
  typeName("fresh");
  click("new1");
  EXPECT_EQ(messages, QStringList({"Error! Either the (Put data files here!) folder is missing or "
                                   "has been renamed!"}));
  EXPECT_FALSE(QFile::exists(dataPath("fresh.rdb")));
}

// Each change of the creation fails once, or from there on (as when the program is killed
// there): no file of the name is left, or the whole database.
class NewFailingPartWay : public ChooserCommandTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NewFailingPartWay, ANewDatabaseThatFailsPartWayLeavesNoFileToTakeItsName) {
  const bool sticky = GetParam();
  start();
  testsupport::FaultyFileSystem faulty;
  testsupport::ScopedFileSystem installed(faulty);
  for (uint64_t k = 1;; ++k) {
    SCOPED_TRACE(k);
    messages.clear();
    faulty.failAt(testsupport::FaultyFileSystem::kAnyChange, k, sticky);
    typeName("fresh");
    click("new1");
    const bool failed = faulty.hasFailed();
    faulty.reset();
    if (!openTitles().contains("Select Database!")) {
      ASSERT_GT(k, 2u);  // the fault came after the last commit had landed
      break;
    }
    ASSERT_TRUE(failed);
    // A first record the engine refused has been told first, with the engine's reason.
    ASSERT_GE(messages.size(), 1);
    ASSERT_LE(messages.size(), 2);
    if (messages.size() == 2) {
      EXPECT_TRUE(messages[0].startsWith("Record 1 could not be stored!")) << messages[0].toStdString();
    }
    EXPECT_TRUE(messages.last().startsWith("The database \"fresh.rdb\" could not be created!"))
        << messages.last().toStdString();
    EXPECT_FALSE(dataFolderEntries().contains("fresh.rdb"))
        << dataFolderEntries().join(", ").toStdString();
    EXPECT_EQ(app->globals().databaseFile, nullptr);
  }
  EXPECT_EQ(messages, QStringList());
  EXPECT_EQ(openTitles(), QStringList({"Clipnest! fresh.rdb"}));
  releaseDatabase();
  EXPECT_EQ(fileIds(dataPath("fresh.rdb")), std::vector<std::string>({"1"}));
}

INSTANTIATE_TEST_SUITE_P(OnceOrFromThereOn, NewFailingPartWay, ::testing::Bool());
