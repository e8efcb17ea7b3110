// A database that a program left in the middle of a change, with no journal beside it: the
// chooser explains and offers a repair. Declined, nothing happens; accepted, the file is first
// copied aside under a name of its own, then checked, and its flag cleared and the file opened
// only when it is sound; a damaged one is left as it was, with what the check found.
#include <QDir>
#include <QFile>

#include "db/pagestore/Format.h"
#include "db/Database.h"
#include "support/ProgressWatch.h"
#include "support/Chooser.h"
#include "support/Folders.h"
#include "support/Records.h"

namespace {

class RepairTest : public ChooserCommandTest {
 protected:
  // A record database whose open-transaction flag is set; damaged when asked.
  QByteArray makeInterrupted(const QString& name, bool damaged = false) {
    makeRecordDatabase(dataPath(name), {"1", "2", "7"});
    QByteArray bytes = setOpenFlag(name);
    if (damaged) {
      bytes.replace(db::format::pageOffset(4), 4, QByteArray("\x12\x34\x56\x78", 4));
      writeFile(dataPath(name), bytes);
    }
    return bytes;
  }
  // Sets the open-transaction flag of the file; its bytes then.
  QByteArray setOpenFlag(const QString& name) const {
    QByteArray bytes = readFile(dataPath(name));
    bytes[db::format::kHeaderOpenFlag + 3] = 1;
    writeFile(dataPath(name), bytes);
    return bytes;
  }
  void expectStillChoosing() const {
    EXPECT_EQ(openTitles(), QStringList({"Select Database!"}));
    EXPECT_EQ(app->globals().currentDatabase, nullptr);
    EXPECT_EQ(app->globals().databaseFile, nullptr);
  }
};

}  // namespace

TEST_F(RepairTest, DeclinedNothingIsTouched) {
  const QByteArray bytes = makeInterrupted("left.rdb");
  start();
  doubleClick("left.rdb");
  ASSERT_EQ(questions.size(), 1);
  EXPECT_TRUE(questions[0].startsWith("\"left.rdb\" was left in the middle of a change"))
      << questions[0].toStdString();
  EXPECT_EQ(messages, QStringList());
  EXPECT_EQ(readFile(dataPath("left.rdb")), bytes);
  EXPECT_EQ(dataFolderEntries(), QStringList({"left.rdb"}));
  expectStillChoosing();
}

TEST_F(RepairTest, AcceptedASoundFileIsCopiedAsideRepairedAndOpened) {
  const QByteArray bytes = makeInterrupted("left.rdb");
  writeFile(dataPath("left.rdb (before repair)"), "someone's own file");  // never replaced
  start();
  answerYes = true;
  const auto shown = progressShownDuring([&] { doubleClick("left.rdb"); });  // as if the copy took long
  EXPECT_EQ(shown.count({"Clipnest is keeping a copy of left.rdb!", int(bytes.size() / 1024)}), 1u);
  EXPECT_EQ(questions.size(), 1);
  EXPECT_EQ(messages, QStringList({"\"left.rdb\" was repaired. The file as it was before is kept "
                                   "as \"left.rdb (before repair 2)\"."}));
  EXPECT_EQ(readFile(dataPath("left.rdb (before repair)")), "someone's own file");
  EXPECT_EQ(readFile(dataPath("left.rdb (before repair 2)")), bytes);
  EXPECT_EQ(openTitles(), QStringList({"Clipnest! left.rdb"}));
  EXPECT_EQ(app->globals().nextRecordNumber, 8);
  releaseDatabase();
  EXPECT_EQ(fileIds(dataPath("left.rdb")), std::vector<std::string>({"1", "2", "7"}));
}

TEST_F(RepairTest, AcceptedADamagedFileIsLeftAsItWasWithWhatTheCheckFound) {
  const QByteArray bytes = makeInterrupted("broken.rdb", true);
  start();
  answerYes = true;
  doubleClick("broken.rdb");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("\"broken.rdb\" was not repaired: the check found it damaged, "
                                     "and it was left as it was.\rTree 4, page 4:"))
      << messages[0].toStdString();
  EXPECT_EQ(readFile(dataPath("broken.rdb")), bytes);
  EXPECT_EQ(dataFolderEntries(), QStringList({"broken.rdb"}));  // no copy stays
  EXPECT_EQ(listed(), QStringList({"broken.rdb"}));
  expectStillChoosing();
}

TEST_F(RepairTest, RepairedButNoRecordDatabaseTheListShowsTheCopyKept) {
  ASSERT_TRUE(db::Database::Create(QFile::encodeName(dataPath("bare.rdb")).toStdString()));
  const QByteArray bytes = setOpenFlag("bare.rdb");
  start();
  answerYes = true;
  doubleClick("bare.rdb");
  ASSERT_EQ(messages.size(), 2);
  EXPECT_EQ(messages[0], "\"bare.rdb\" was repaired. The file as it was before is kept as "
                         "\"bare.rdb (before repair)\".");
  EXPECT_TRUE(messages[1].startsWith("\"bare.rdb\" could not be opened as a database! It has no "
                                     "record table"))
      << messages[1].toStdString();
  EXPECT_EQ(readFile(dataPath("bare.rdb (before repair)")), bytes);
  QStringList shown = listed();
  shown.sort();
  EXPECT_EQ(shown, QStringList({"bare.rdb", "bare.rdb (before repair)"}));
  expectStillChoosing();
}
