// Hostile places around the data folder: a data folder that is a symbolic link, entries that
// are links, a folder in which nothing can be written, and names as long as the file system
// allows. Each is told clearly, and nothing outside the data folder is touched.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "chooser/DataFolder.h"
#include "db/pagestore/Format.h"
#include "shell/FileNames.h"
#include "support/Chooser.h"
#include "support/Folders.h"
#include "support/Records.h"

namespace {

// Sets up a folder outside the data folder with one database in it and keeps that file's bytes, so
// that a test can prove nothing there was added, removed or changed. Tests put links in place of
// the data folder or its entries, before the chooser starts or between two clicks, and then
// compare the messages, the listing and the files on disk. Others take away write access or use a
// name of the greatest length. Messages pile up in one list, so tests clear it before the next
// command they check.
class HostileTest : public ChooserCommandTest {
 protected:
  void SetUp() override {
    ChooserCommandTest::SetUp();
    ASSERT_TRUE(outside_.isValid());
    makeRecordDatabase(outsidePath("theirs.rdb"), {"1"});
    outsideBefore_ = readFile(outsidePath("theirs.rdb"));
  }
  QString outsidePath(const QString& name) const { return QDir(outside_.path()).filePath(name); }
  // Makes the data folder a link to the folder elsewhere.
  void linkDataFolder() const {
    // The real folder must go first, since a link cannot be made under a name that is taken.
    ASSERT_TRUE(QDir(programPath(shell::dataFolderName)).removeRecursively());
    ASSERT_TRUE(QFile::link(outside_.path(), programPath(shell::dataFolderName)));
  }
  void expectOutsideUntouched() const {
    // The listing catches added or removed files, and the bytes below catch a change inside the
    // one that was there.
    EXPECT_EQ(QDir(outside_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"theirs.rdb"}));
    EXPECT_EQ(readFile(outsidePath("theirs.rdb")), outsideBefore_);
  }

  QTemporaryDir outside_;
  QByteArray outsideBefore_;
};

}  // namespace

TEST_F(HostileTest, ADataFolderThatIsALinkIsNeitherListedNorChanged) {
  linkDataFolder();
  start();
  EXPECT_EQ(messages, QStringList({chooser::linkedDataFolderMessage}));
  EXPECT_EQ(listed(), QStringList());
  messages.clear();
  typeName("fresh");
  click("new1");
  EXPECT_EQ(messages, QStringList({chooser::linkedDataFolderMessage}));
  EXPECT_EQ(app->globals().databaseFile, nullptr);
  expectOutsideUntouched();
}

TEST_F(HostileTest, ADataFolderReplacedByALinkWhileTheChooserShowsIsRefused) {
  // The file has the same name as the one outside, so a command that followed the link would find
  // a file to harm.
  writeFile(dataPath("theirs.rdb"), "ours");
  start();
  select("theirs.rdb");
  click("delete");
  ASSERT_TRUE(panelShown());
  // The swap falls between asking to delete and confirming it, so the confirmation has to look at
  // the folder again and not rely on the earlier click.
  linkDataFolder();
  click("reallydelete");
  EXPECT_EQ(messages, QStringList({chooser::linkedDataFolderMessage}));
  EXPECT_FALSE(panelShown());
  EXPECT_EQ(listed(), QStringList());
  for (const char* command : {"delete", "name1"}) {
    messages.clear();
    click(command);
    EXPECT_EQ(messages, QStringList({chooser::linkedDataFolderMessage})) << command;
  }
  expectOutsideUntouched();
}

TEST_F(HostileTest, ADataFolderReplacedByALinkIsNotOpenedFrom) {
  writeFile(dataPath("theirs.rdb"), "ours");
  start();
  linkDataFolder();
  doubleClick("theirs.rdb");
  EXPECT_EQ(messages, QStringList({chooser::linkedDataFolderMessage}));
  // The chooser's title alone means that no database window was opened.
  EXPECT_EQ(openTitles(), QStringList({"Select Database!"}));
  EXPECT_EQ(app->globals().currentDatabase, nullptr);
  expectOutsideUntouched();
}

TEST_F(HostileTest, EntriesThatAreLinksAreNotOpenedAndDeletingRemovesOnlyTheLink) {
  ASSERT_TRUE(QFile::link(outsidePath("theirs.rdb"), dataPath("link.rdb")));
  // The target does not exist; a link can be made all the same, and its name still counts as taken
  // below.
  ASSERT_TRUE(QFile::link(outsidePath("nothing.rdb"), dataPath("dangling.rdb")));
  start();
  doubleClick("link.rdb");
  EXPECT_EQ(messages, QStringList({QStringLiteral("\"link.rdb\" could not be opened as a database! ") +
                                   chooser::linkedEntryReason}));
  EXPECT_EQ(app->globals().currentDatabase, nullptr);
  // A new name that a link has (in any case, dangling or not) clashes like any other entry.
  for (const char* typed : {"LINK", "dangling"}) {
    messages.clear();
    typeName(typed);
    click("new1");
    EXPECT_EQ(messages, QStringList({takenMessage, enterNameMessage})) << typed;
  }
  messages.clear();
  select("link.rdb");
  click("delete");
  click("reallydelete");
  EXPECT_EQ(messages, QStringList());
  // The deleted link is gone and the other one stays, while the check below shows that the target
  // was not deleted through it.
  EXPECT_EQ(dataFolderEntries(), QStringList({"dangling.rdb"}));
  expectOutsideUntouched();
}

// The repair writes the file it was offered for: an entry made a link while the user answers
// is not repaired through it.
TEST_F(HostileTest, ARepairNeverWritesThroughALinkPutInTheEntrysPlace) {
  // Makes a database marked as left in mid-change, the state for which a repair is offered, and
  // returns its bytes for a later comparison.
  const auto flagged = [](const QString& path) {
    makeRecordDatabase(path, {"1", "2"});
    QByteArray bytes = readFile(path);
    bytes[db::format::kHeaderOpenFlag + 3] = 1;  // left in the middle of a change
    writeFile(path, bytes);
    return bytes;
  };
  flagged(dataPath("left.rdb"));
  const QByteArray theirs = flagged(outsidePath("flagged.rdb"));
  start();
  // The question is asked after the entry was examined and before the repair, so swapping the file
  // inside the answer hits exactly that gap.
  ui::services().question = [this](const QString&, const QString&, const QString&) {
    EXPECT_TRUE(QFile::remove(dataPath("left.rdb")));
    EXPECT_TRUE(QFile::link(outsidePath("flagged.rdb"), dataPath("left.rdb")));
    return true;  // "Repair!"
  };
  doubleClick("left.rdb");
  // The target is itself in need of repair, so a repair that followed the link would have altered
  // these bytes.
  EXPECT_EQ(readFile(outsidePath("flagged.rdb")), theirs);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("\"left.rdb\" could not be repaired (")) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].endsWith("Nothing was changed.")) << messages[0].toStdString();
  EXPECT_EQ(dataFolderEntries(), QStringList({"left.rdb"}));
  EXPECT_EQ(openTitles(), QStringList({"Select Database!"}));
  EXPECT_EQ(app->globals().currentDatabase, nullptr);
}

TEST_F(HostileTest, AFolderThatCannotBeWrittenIsToldByEveryCommand) {
  writeFile(dataPath("old.rdb"), "");
  makeRecordDatabase(dataPath("kept.rdb"), {"1", "3"});
  start();
  // Locked only after both files are made and the chooser has started, because the setup itself
  // has to write here.
  UnwritableFolder locked(programPath(shell::dataFolderName));
  // Write protection may have no effect, as for a superuser, and then the failures expected below
  // would not happen.
  if (!locked.holds()) GTEST_SKIP() << "no folder here can be made unwritable";
  const QString reason = chooser::unwritableFolderReason;

  typeName("nowhere");
  click("new1");
  EXPECT_EQ(messages, QStringList({"The database \"nowhere.rdb\" could not be created! " + reason}));
  EXPECT_EQ(app->globals().databaseFile, nullptr);
  messages.clear();
  select("old.rdb");
  click("name1");
  typeName("renamed");
  click("reallydelete");
  EXPECT_EQ(messages, QStringList({"The file \"old.rdb\" could not be renamed to \"renamed.rdb\"! " + reason}));
  messages.clear();
  select("old.rdb");
  click("delete");
  click("reallydelete");
  EXPECT_EQ(messages, QStringList({"The file \"old.rdb\" could not be deleted! " + reason}));
  // Both names are unchanged, so neither the refused rename nor the refused deletion left a trace.
  EXPECT_EQ(dataFolderEntries(), QStringList({"kept.rdb", "old.rdb"}));
  // A database in it opens to be read, with a warning.
  messages.clear();
  doubleClick("kept.rdb");
  EXPECT_EQ(messages, QStringList({reason + " \"kept.rdb\" can be read, but no change to it can be "
                                            "saved and no backup of it made."}));
  EXPECT_EQ(openTitles(), QStringList({"Clipnest! kept.rdb"}));
  // The next number follows the highest record, not the count: records 1 and 3 give 4, where
  // counting two records would give 3.
  EXPECT_EQ(app->globals().nextRecordNumber, 4);
  releaseDatabase();
}

TEST_F(HostileTest, NamesAsLongAsTheFileSystemAllows) {
  // The name fills the limit with 251 letters and 4 characters of ending, so a copy under a longer
  // name beside it cannot be made.
  const QString longest = QString(251, QLatin1Char('n')) + ".rdb";  // 255 bytes
  makeRecordDatabase(dataPath(longest), {"1", "2"});
  QByteArray bytes = readFile(dataPath(longest));
  bytes[db::format::kHeaderOpenFlag + 3] = 1;  // left in the middle of a change
  writeFile(dataPath(longest), bytes);
  start();
  ASSERT_EQ(listed(), QStringList({longest}));
  // The user agrees to the repair, so what stops it is the failed copy and not the answer.
  answerYes = true;
  doubleClick(longest);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("\"" + longest + "\" was not repaired: a copy of it could not be made ("))
      << messages[0].toStdString();
  EXPECT_TRUE(messages[0].endsWith("). Nothing was changed.")) << messages[0].toStdString();
  // Without a copy to fall back on the repair must not start, so the file keeps its bytes, mark
  // included.
  EXPECT_EQ(readFile(dataPath(longest)), bytes);
  EXPECT_EQ(dataFolderEntries(), QStringList({longest}));
  messages.clear();
  // The long name can still be selected and renamed to a short one, which gives the user a way
  // out.
  select(longest);
  click("name1");
  typeName("short");
  click("reallydelete");
  EXPECT_EQ(messages, QStringList());
  EXPECT_EQ(dataFolderEntries(), QStringList({"short.rdb"}));
}
