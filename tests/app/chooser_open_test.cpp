// Opening the double-clicked entry: the next record number is the highest id + 1 and the
// record window shows; an entry that is not a database of this program is told with its name
// and the reason, and the chooser stays usable with no member left on the failed database.
#include <QDir>
#include <QFile>
#include <QTest>

#include "db/pagestore/Format.h"
#include "db/Database.h"
#include "support/Chooser.h"
#include "support/Folders.h"
#include "support/ProgressWatch.h"
#include "support/Records.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"
#include "ui/PushButton.h"
#include "ui/Window.h"

TEST_F(ChooserCommandTest, OpeningFindsTheHighestNumberAcrossGaps) {
  makeRecordDatabase(dataPath("gaps.rdb"), {"1", "2", "17", "5", "9"});
  start();
  doubleClick("gaps.rdb");
  EXPECT_EQ(messages, QStringList());
  EXPECT_EQ(openTitles(), QStringList({"Clipnest! gaps.rdb"}));
  const shell::AppGlobals& globals = app->globals();
  EXPECT_EQ(globals.nextRecordNumber, 18);
  EXPECT_EQ(globals.databaseName, "gaps.rdb");
  EXPECT_EQ(globals.databaseFile->AbsolutePath(), dataPath("gaps.rdb"));
  EXPECT_EQ(globals.sqlText, "Select id from allpagestore where id >0");
  EXPECT_EQ(globals.idText, "9");  // the last row walked: engine order, not numeric order
  ASSERT_TRUE(globals.currentDatabase);
  EXPECT_TRUE(globals.currentDatabase->isOpen());
  releaseDatabase();
  EXPECT_EQ(fileIds(dataPath("gaps.rdb")), std::vector<std::string>({"1", "2", "17", "5", "9"}));
}

// The record window opened from the chooser lists the numbers the opening found; the next
// listing (after a save) reads the table as it then stands.
TEST_F(ChooserCommandTest, TheOpenedWindowListsTheNumbersFoundAndLaterTheTableAsItStands) {
  makeRecordDatabase(dataPath("gaps.rdb"), {"1", "2", "17", "5", "9"});
  start();
  doubleClick("gaps.rdb");
  ASSERT_EQ(openTitles(), QStringList({"Clipnest! gaps.rdb"}));
  ui::Window& records = *ui::Window::openWindows().constLast();
  const auto listed = [&] {
    const auto& numbers = records.control<ui::ListBox>("idlist2");
    QStringList texts;
    for (int row = 0; row < numbers.ListCount(); ++row) texts << numbers.Cell(row, 0);
    return texts;
  };
  EXPECT_EQ(listed(), QStringList({"id", "1", "2", "17", "5", "9"}));
  EXPECT_FALSE(app->globals().numbersJustListed);

  records.control<ui::EditField>("page").SetText("a new page");
  QTest::mouseClick(&records.control<ui::PushButton>("savrec"), Qt::LeftButton);
  EXPECT_EQ(messages, QStringList());
  EXPECT_EQ(listed(), QStringList({"id", "1", "2", "17", "5", "9", "18"}));
  releaseDatabase();
  EXPECT_EQ(fileIds(dataPath("gaps.rdb")), std::vector<std::string>({"1", "2", "17", "5", "9", "18"}));
}

// An opening that runs long shows what it does, with a busy bar, until the record window stands.
// The record window lists the numbers the opening read and reads nothing itself.
TEST_F(ChooserCommandTest, ALongOpeningShowsItsProgress) {
  makeRecordDatabase(dataPath("slow.rdb"), {"1", "2"});
  start();
  EXPECT_EQ(progressShownDuring([&] { doubleClick("slow.rdb"); }),
            (std::set<std::pair<QString, int>>{{"Clipnest is opening slow.rdb!", 0}}));
  EXPECT_EQ(openTitles(), QStringList({"Clipnest! slow.rdb"}));
  EXPECT_EQ(app->globals().nextRecordNumber, 3);
  releaseDatabase();
}

TEST_F(ChooserCommandTest, DoubleClickWithoutASelectionIsRefused) {
  makeRecordDatabase(dataPath("a.rdb"), {"1"});
  start();
  chooser().control<ui::ListBox>("launchbox").DoubleClick();
  EXPECT_EQ(messages, QStringList({"Not a valid database file!"}));
  EXPECT_EQ(openTitles(), QStringList({"Select Database!"}));
}

TEST_F(ChooserCommandTest, EntriesThatAreNoDatabaseOfThisProgramAreToldAndNothingIsKept) {
  ASSERT_TRUE(QDir().mkdir(dataPath("folder.rdb")));
  writeFile(dataPath("notes.txt"), "Dear diary,\n");
  makeRecordDatabase(dataPath("damaged.rdb"), {"1"});
  QByteArray bytes = readFile(dataPath("damaged.rdb"));
  bytes.replace(db::format::pageOffset(0), 64, QByteArray(64, '\xee'));
  writeFile(dataPath("damaged.rdb"), bytes);
  ASSERT_TRUE(db::Database::Create(QFile::encodeName(dataPath("notable.rdb")).toStdString()));
  makeRecordDatabase(dataPath("busy.rdb"), {"1"});
  const auto holder = db::Database::Open(QFile::encodeName(dataPath("busy.rdb")).toStdString());
  ASSERT_TRUE(holder);
  makeRecordDatabase(dataPath("good.rdb"), {"1", "4"});
  start();

  for (const char* entry :
       {"folder.rdb", "notes.txt", "damaged.rdb", "notable.rdb", "busy.rdb"}) {
    messages.clear();
    doubleClick(entry);
    ASSERT_EQ(messages.size(), 1) << entry;
    const QString expected = QStringLiteral("\"%1\" could not be opened as a database! ").arg(entry);
    EXPECT_TRUE(messages[0].startsWith(expected)) << messages[0].toStdString();
    EXPECT_GT(messages[0].size(), expected.size()) << entry;  // the reason follows
    const shell::AppGlobals& globals = app->globals();
    EXPECT_EQ(globals.currentDatabase, nullptr) << entry;
    EXPECT_EQ(globals.currentCursor, nullptr) << entry;
    EXPECT_EQ(globals.databaseFile, nullptr) << entry;
    EXPECT_EQ(openTitles(), QStringList({"Select Database!"})) << entry;
    EXPECT_FALSE(panelShown());
  }
  EXPECT_TRUE(messages[0].contains("in use"))
      << messages[0].toStdString();
  // The chooser is still usable: a sound database opens.
  messages.clear();
  doubleClick("good.rdb");
  EXPECT_EQ(messages, QStringList());
  EXPECT_EQ(openTitles(), QStringList({"Clipnest! good.rdb"}));
  EXPECT_EQ(app->globals().nextRecordNumber, 5);
}
