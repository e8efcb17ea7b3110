// "Rename!" and "Delete!" with the confirmation panel, "Continue!" and "Cancel!": the entry at
// the selected position is renamed or deleted only while it still has the name shown.
#include <dirent.h>

#include <QDir>
#include <QTest>
#include <QFile>

#include "db/pagestore/Format.h"
#include "db/pagestore/Journal.h"
#include "db/Database.h"
#include "recordmodel/RecordTable.h"
#include "support/Chooser.h"
#include "support/Folders.h"
#include "support/Records.h"
#include "tests/support/FaultInjection.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"
#include "ui/StaticText.h"

TEST_F(ChooserCommandTest, RenameAlwaysAppendsTheExtension) {
  writeFile(dataPath("notes.txt"), "text");
  writeFile(dataPath("other.rdb"), "");
  start();
  select("notes.txt");
  click("name1");
  EXPECT_TRUE(panelShown());
  EXPECT_EQ(app->globals().confirmMode, 2);
  EXPECT_EQ(chooser().control<ui::StaticText>("mesagetxt").Caption(),
            "You are about to RENAME the file named\rnotes.txt\rType the new name in the field "
            "below and click continue!");
  typeName("notes");
  click("reallydelete");
  EXPECT_EQ(messages, QStringList());
  EXPECT_EQ(dataFolderEntries(), QStringList({"notes.rdb", "other.rdb"}));
  EXPECT_EQ(readFile(dataPath("notes.rdb")), "text");
  EXPECT_EQ(listed().size(), 2);
  EXPECT_TRUE(listed().contains("notes.rdb"));
  EXPECT_FALSE(panelShown());
  EXPECT_EQ(typedName(), "");
}

TEST_F(ChooserCommandTest, RenameToAClashingEmptyOrUnsafeNameChangesNothing) {
  writeFile(dataPath("MyDB.rdb"), "");
  writeFile(dataPath("old.rdb"), "");
  writeFile(dataPath("Old.rdb"), "");
  start();
  const struct {
    const char* entry;
    const char* typed;
    QStringList messages;
  } cases[] = {
      {"MyDB.rdb", "mydb", {takenMessage, enterNameMessage}},
      // A rename tells every entry the name clashes with.
      {"MyDB.rdb", "OLD", {takenMessage, takenMessage, enterNameMessage}},
      {"old.rdb", "", {enterNameMessage}},
  };
  for (const auto& c : cases) {
    messages.clear();
    select(c.entry);
    click("name1");
    typeName(c.typed);
    click("reallydelete");
    EXPECT_EQ(messages, c.messages) << c.typed;
    EXPECT_FALSE(panelShown());
  }
  messages.clear();
  select("old.rdb");
  click("name1");
  chooser().control<ui::EditField>("nameinput").SetText("../old");
  click("reallydelete");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("A name may not contain"));
  EXPECT_EQ(dataFolderEntries(), QStringList({"MyDB.rdb", "Old.rdb", "old.rdb"}));
}

TEST_F(ChooserCommandTest, DeleteRemovesAFileAndLeavesASubFolderListed) {
  writeFile(dataPath("gone.rdb"), "");
  ASSERT_TRUE(QDir().mkdir(dataPath("sub")));
  start();
  select("gone.rdb");
  click("delete");
  EXPECT_TRUE(panelShown());
  EXPECT_EQ(app->globals().confirmMode, 1);
  EXPECT_EQ(chooser().control<ui::StaticText>("mesagetxt").Caption(),
            "You are about to delete the file named\rgone.rdb");
  click("reallydelete");
  EXPECT_EQ(dataFolderEntries(), QStringList({"sub"}));
  EXPECT_EQ(listed(), QStringList({"sub"}));
  select("sub");
  click("delete");
  click("reallydelete");
  EXPECT_EQ(listed(), QStringList({"sub"}));
  EXPECT_EQ(messages, QStringList());
  EXPECT_FALSE(panelShown());
}

TEST_F(ChooserCommandTest, RenameAndDeleteNeedASelection) {
  writeFile(dataPath("a.rdb"), "");
  start();
  click("name1");
  click("delete");
  EXPECT_EQ(messages, QStringList({"You must select an item or create a new database!",
                                   "You must select an item!"}));
  EXPECT_FALSE(panelShown());
}

TEST_F(ChooserCommandTest, CancelKeepsTheTypedNameAndContinueClearsIt) {
  writeFile(dataPath("keep.rdb"), "");
  start();
  select("keep.rdb");
  click("delete");
  typeName("typed");
  writeFile(dataPath("new.rdb"), "");  // appears in the list when it is refilled
  click("cancel");
  EXPECT_FALSE(panelShown());
  EXPECT_EQ(typedName(), "typed");
  EXPECT_EQ(listed().size(), 2);
  EXPECT_TRUE(QFile::exists(dataPath("keep.rdb")));
  select("keep.rdb");
  click("delete");
  click("reallydelete");
  EXPECT_EQ(typedName(), "");
  EXPECT_EQ(dataFolderEntries(), QStringList({"new.rdb"}));
}

TEST_F(ChooserCommandTest, AnEntryThatChangedBehindTheListIsNotTouched) {
  writeFile(dataPath("first.rdb"), "1");
  writeFile(dataPath("second.rdb"), "2");
  start();
  select("second.rdb");
  click("delete");
  ASSERT_TRUE(QFile::rename(dataPath("second.rdb"), dataPath("moved.rdb")));
  click("reallydelete");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("The data folder has changed: \"second.rdb\""));
  EXPECT_EQ(dataFolderEntries(), QStringList({"first.rdb", "moved.rdb"}));
  EXPECT_TRUE(listed().contains("moved.rdb"));
  EXPECT_FALSE(panelShown());

  // The same before the panel opens: nothing is shown for a name no longer there.
  messages.clear();
  ASSERT_TRUE(QFile::rename(dataPath("moved.rdb"), dataPath("again.rdb")));
  select("moved.rdb");
  click("name1");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_FALSE(panelShown());
  EXPECT_TRUE(listed().contains("again.rdb"));
}

TEST_F(ChooserCommandTest, ADataFolderGoneWhileConfirmingIsToldAndTheListStays) {
  const QString folderMissing =
      "Error! Either the (Put data files here!) folder is missing or has been renamed!";
  writeFile(dataPath("a.rdb"), "");
  start();
  const struct {
    const char* command;
    const char* closing;
    QStringList messages;
    const char* typedAfter;
  } cases[] = {
      {"delete", "cancel", {folderMissing}, "typed"},
      {"delete", "reallydelete", {folderMissing}, ""},
      {"name1", "cancel", {folderMissing}, "typed"},
      {"name1", "reallydelete", {folderMissing}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " then " + c.closing);
    ASSERT_TRUE(QDir().mkpath(dataPath("")));
    writeFile(dataPath("a.rdb"), "");
    click("cancel");  // lists the folder again
    select("a.rdb");
    click(c.command);
    typeName("typed");
    ASSERT_TRUE(QDir(dataPath("")).removeRecursively());
    messages.clear();
    click(c.closing);
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(listed(), QStringList({"a.rdb"}));
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(typedName(), c.typedAfter);
  }
}

namespace {

// Makes `path` a database of records 1 to 3 and then cuts a commit of 60 more rows short at
// the k-th changing file operation, from which on nothing reaches the disk (that write lands
// half), as when the machine stops; the journal stays beside the file when the cut came
// after it was made. False when the commit needs fewer than k operations.
bool cutCommitShort(const QString& path, uint64_t k) {
  makeRecordDatabase(path, {"1", "2", "3"});
  testsupport::FaultyFileSystem faulty;
  testsupport::ScopedFileSystem installed(faulty);
  auto database = db::Database::Open(QFile::encodeName(path).toStdString());
  EXPECT_TRUE(database);
  if (!database) return false;
  for (int id = 4; id < 64; ++id) {
    db::DatabaseRecord record;
    record.Column("id", std::to_string(id));
    record.Column("TEXT", std::string(500, 'x'));
    record.Column("URL", "");
    record.Column("DATE", "");
    database->InsertRecord(recordmodel::tableName, record);
  }
  faulty.reset();
  faulty.failAt(testsupport::FaultyFileSystem::kAnyChange, k, /*sticky=*/true, /*tornWrite=*/true);
  database->Commit();
  const bool cut = faulty.hasFailed();
  database.reset();
  return cut;
}

}  // namespace

// The journal of a change cut short belongs to the file's name; a rename must not leave it
// behind, or the renamed file would open with the half-written pages.
TEST_F(ChooserCommandTest, RenameKeepsTheLastCommitOfAFileWhoseChangeWasCutShort) {
  start();
  for (uint64_t k = 1; cutCommitShort(dataPath("notes.rdb"), k); ++k) {
    messages.clear();
    click("cancel");  // lists the folder again
    select("notes.rdb");
    click("name1");
    typeName("renamed");
    click("reallydelete");
    EXPECT_FALSE(QFile::exists(dataPath("notes.rdb"))) << "cut at " << k;
    // As before the commit, or with all of it when the cut came after it was made.
    const std::vector<std::string> ids = fileIds(dataPath("renamed.rdb"));
    EXPECT_TRUE(ids == std::vector<std::string>({"1", "2", "3"}) || ids.size() == 63u)
        << "cut at " << k << ": " << ids.size() << " records";
    for (const QString& entry : dataFolderEntries())
      ASSERT_TRUE(QFile::remove(dataPath(entry))) << entry.toStdString();
  }
}

TEST_F(ChooserCommandTest, DeletingAFileWhoseChangeWasCutShortLeavesNoJournal) {
  start();
  for (uint64_t k = 1; cutCommitShort(dataPath("notes.rdb"), k); ++k) {
    click("cancel");  // lists the folder again
    select("notes.rdb");
    click("delete");
    click("reallydelete");
    EXPECT_EQ(dataFolderEntries(), QStringList()) << "cut at " << k;
    for (const QString& entry : dataFolderEntries()) QFile::remove(dataPath(entry));
  }
}

// What another window saves into a file must not go to a deleted or renamed one.
TEST_F(ChooserCommandTest, AFileOpenElsewhereIsNeitherRenamedNorDeleted) {
  makeRecordDatabase(dataPath("notes.rdb"), {"1"});
  start();
  const auto elsewhere = db::Database::Open(QFile::encodeName(dataPath("notes.rdb")).toStdString());
  ASSERT_TRUE(elsewhere);
  const QString inUse = " The file is in use by another program or window.";
  select("notes.rdb");
  click("name1");
  typeName("renamed");
  click("reallydelete");
  select("notes.rdb");
  click("delete");
  click("reallydelete");
  EXPECT_EQ(messages, QStringList({"The file \"notes.rdb\" could not be renamed to "
                                   "\"renamed.rdb\"!" + inUse,
                                   "The file \"notes.rdb\" could not be deleted!" + inUse}));
  EXPECT_EQ(dataFolderEntries(), QStringList({"notes.rdb"}));
}

// Rename and Delete go ahead only once the opening that settles a change cut short has
// succeeded: a file flagged as in the middle of a change with a journal beside it that does
// not belong to the change, or one whose journal cannot be put back (the disk refuses the
// writes), is neither renamed nor deleted, and keeps its journal.
TEST_F(ChooserCommandTest, AnEntryWhoseChangeCannotBeSettledIsLeftAsItIs) {
  start();
  const auto renameOrDelete = [this](bool rename) {
    click("cancel");  // lists the folder again
    select("notes.rdb");
    click(rename ? "name1" : "delete");
    if (rename) typeName("renamed");
    click("reallydelete");
  };
  const QString journal = QString::fromStdString(
      db::pagestore::journalPathFor(QFile::encodeName(dataPath("notes.rdb")).toStdString()));
  for (bool rename : {true, false}) {
    SCOPED_TRACE(rename ? "rename" : "delete");
    makeRecordDatabase(dataPath("notes.rdb"), {"1", "2"});
    QByteArray flagged = readFile(dataPath("notes.rdb"));
    flagged[db::format::kHeaderOpenFlag + 3] = 1;
    writeFile(dataPath("notes.rdb"), flagged);
    writeFile(journal, "not this change's journal");
    messages.clear();
    renameOrDelete(rename);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The file \"notes.rdb\" could not be %1! The file was "
                                                      "left in the middle of a change")
                                           .arg(rename ? "renamed to \"renamed.rdb\"" : "deleted")))
        << messages[0].toStdString();
    EXPECT_EQ(readFile(dataPath("notes.rdb")), flagged);
    EXPECT_TRUE(QFile::exists(journal));
    for (const QString& entry : dataFolderEntries()) ASSERT_TRUE(QFile::remove(dataPath(entry)));

    int refused = 0;
    for (uint64_t k = 1; cutCommitShort(dataPath("notes.rdb"), k); ++k) {
      const QByteArray before = readFile(dataPath("notes.rdb"));
      const bool journalThere = QFile::exists(journal);
      messages.clear();
      {
        testsupport::FaultyFileSystem faulty;
        testsupport::ScopedFileSystem installed(faulty);
        faulty.failAt(testsupport::FaultyFileSystem::kAnyChange, 1, /*sticky=*/true);
        renameOrDelete(rename);
      }
      if (!messages.isEmpty()) {
        ++refused;
        EXPECT_TRUE(messages[0].contains("could not be put back from its journal")) << messages[0].toStdString();
        EXPECT_EQ(readFile(dataPath("notes.rdb")), before) << "cut at " << k;
        EXPECT_EQ(QFile::exists(journal), journalThere) << "cut at " << k;
        // Opened now, the file is as before the cut commit or holds all of it.
        const std::vector<std::string> ids = fileIds(dataPath("notes.rdb"));
        EXPECT_TRUE(ids.size() == 3u || ids.size() == 63u) << "cut at " << k;
      }
      for (const QString& entry : dataFolderEntries()) ASSERT_TRUE(QFile::remove(dataPath(entry)));
    }
    EXPECT_GT(refused, 0);
  }
}

namespace {

// Entries whose names are not valid UTF-8: two that the toolkit shows alike, and one in an
// older 8-bit encoding.
const QByteArray oddNames[] = {"bad\xff\xfename.rdb", "bad\xfe\xffname.rdb", "Caf\xe9.rdb"};

// The names of the data folder's entries as the file system gives them, in its order.
QList<QByteArray> nativeEntries(const QString& folder) {
  QList<QByteArray> names;
  DIR* listing = ::opendir(QFile::encodeName(folder).constData());
  while (const dirent* entry = listing ? ::readdir(listing) : nullptr)
    if (QByteArray(entry->d_name) != "." && QByteArray(entry->d_name) != "..") names << entry->d_name;
  if (listing) ::closedir(listing);
  return names;
}

class OddNamesTest : public ChooserCommandTest {
 protected:
  void SetUp() override {
    ChooserCommandTest::SetUp();
    for (const QByteArray& name : oddNames) {
      makeRecordDatabase(dataPath("made.rdb"), {"1", "7"});
      ASSERT_EQ(::rename(QFile::encodeName(dataPath("made.rdb")).constData(), native(name).constData()), 0);
    }
    start();
  }
  QByteArray native(const QByteArray& name) const { return QFile::encodeName(dataPath("")) + "/" + name; }
  // Clicks (and double-clicks) the row of launchbox that stands for the entry.
  void clickEntry(const QByteArray& name, bool twice = false) const {
    auto& list = chooser().control<ui::ListBox>("launchbox");
    const int row = int(nativeEntries(dataPath("")).indexOf(name));
    ASSERT_GE(row, 0);
    ASSERT_EQ(list.Cell(row, 0), QFile::decodeName(name));
    const QPoint at = list.RowRect(row).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    if (twice) QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
  }
};

}  // namespace

TEST_F(OddNamesTest, EveryEntryIsListedAndActedOnByItsBytes) {
  QStringList shown;
  for (const QByteArray& name : nativeEntries(dataPath(""))) shown << QFile::decodeName(name);
  EXPECT_EQ(listed(), shown);
  ASSERT_EQ(listed().size(), 3);

  clickEntry(oddNames[1]);  // shown just as oddNames[0] is
  click("delete");
  click("reallydelete");
  EXPECT_EQ(messages, QStringList());
  EXPECT_EQ(nativeEntries(dataPath("")).contains(oddNames[1]), false);
  EXPECT_EQ(listed().size(), 2);

  clickEntry(oddNames[2]);
  click("name1");
  typeName("Cafe");
  click("reallydelete");
  EXPECT_EQ(messages, QStringList());
  EXPECT_TRUE(QFile::exists(dataPath("Cafe.rdb")));
  EXPECT_FALSE(nativeEntries(dataPath("")).contains(oddNames[2]));

  clickEntry(oddNames[0], true);
  EXPECT_EQ(messages, QStringList());
  EXPECT_EQ(openTitles(), QStringList({"Clipnest! " + QFile::decodeName(oddNames[0])}));
  EXPECT_EQ(app->globals().databaseFile->NativePath(), native(oddNames[0]).toStdString());
  EXPECT_EQ(app->globals().nextRecordNumber, 8);
  ui::Window::openWindows().first()->close();  // backs the very file up
  EXPECT_EQ(messages, QStringList({"Clipnest has been backed up!"}));
  EXPECT_EQ(nativeEntries(dataPath("")).size(), 3);
}
