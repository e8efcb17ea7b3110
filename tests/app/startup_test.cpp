// Start-up: one window, the chooser, with its panel hidden, the data folder made beside the
// program file and listed in the file system's order.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "chooser/Window1.h"
#include "support/Fixture.h"
#include "support/Folders.h"
#include "ui/ListBox.h"

namespace {

// Reads column 0 from the top row down, so the result can be compared element by element with a
// folder listing. A list without rows gives an empty QStringList.
QStringList rows(const ui::ListBox& list) {
  QStringList texts;
  for (int row = 0; row < list.ListCount(); ++row) texts << list.Cell(row, 0);
  return texts;
}

}  // namespace

TEST_F(AppTest, StartUpShowsOnlyTheChooserWithItsPanelHidden) {
  startProgram();
  const QList<QWidget*> visible = visibleWindows();
  // ends the test here unless there is exactly one window, because first() below needs a list that
  // is not empty.
  ASSERT_EQ(visible.size(), 1);
  auto* chooser = qobject_cast<chooser::Window1*>(visible.first());
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->windowTitle(), "Select Database!");
  EXPECT_EQ(chooser->content()->size(), QSize(315, 373));
  for (const char* panel : {"mesagetxt", "cancel", "reallydelete"})
    EXPECT_FALSE(chooser->control<QWidget>(panel).isVisible()) << panel;
  EXPECT_TRUE(chooser->control<QWidget>("launchbox").isVisible());
  // compared by address: asking the application for the shared window must give the one on screen,
  // not a second one.
  EXPECT_EQ(&app->sharedWindow1(), chooser);
}

TEST_F(AppTest, FirstStartMakesTheDataFolderBesideTheProgramNotInTheWorkingDirectory) {
  startProgram();
  EXPECT_TRUE(QFileInfo(programPath("Put data files here!")).isDir());
  // UiTest::SetUp makes a separate temporary folder the working directory, so a folder made by a
  // relative path would turn up here.
  EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("Put data files here!")));
  EXPECT_EQ(window("Select Database!")->control<ui::ListBox>("launchbox").ListCount(), 0);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(AppTest, ListShowsEveryEntryInTheFileSystemsOrder) {
  const QString folder = programPath("Put data files here!");
  ASSERT_TRUE(QDir().mkdir(folder));
  // The literal is split after \x9c because a hex escape takes in every hex digit that follows,
  // and the "be" of the name would become part of it.
  for (const char* file : {"Notes.rdb", "zeta.rdb", ".hidden", "readme.txt", "Re998121575.rdb",
                           "\xc3\x9c" "bersicht.rdb", "alpha"})
    writeFile(QDir(folder).filePath(QString::fromUtf8(file)), "x");
  ASSERT_TRUE(QDir(folder).mkdir("sub folder"));
  ASSERT_TRUE(QDir(folder).mkdir(".hidden folder"));

  // The entries have to exist before the start, which is when the list is filled.
  startProgram();
  const auto& launchbox = window("Select Database!")->control<ui::ListBox>("launchbox");
  EXPECT_EQ(rows(launchbox), readdirNames(folder));
  // Seven files and two folders make 9. The fixed number also keeps the comparison above from
  // passing on two empty lists, since readdirNames gives an empty one for a folder it cannot open.
  EXPECT_EQ(launchbox.ListCount(), 9);
  EXPECT_EQ(launchbox.ListIndex(), -1);
}

// A New! or a backup killed midway leaves its hidden part-made file; the next start removes it
// before listing, but never one that another running program is writing (it holds it locked),
// nor a name that only looks like one.
TEST_F(AppTest, StartUpSweepsWhatAKilledWriteLeftButNotAWriteUnderWay) {
  const QString folder = programPath("Put data files here!");
  ASSERT_TRUE(QDir().mkdir(folder));
  for (const char* file : {"Notes.rdb", ".Notes.rdb.partial-k3x9q0ab", ".Mine.rdb.partial-abcdefgh", ".No2481234.rdb.partial"})
    writeFile(QDir(folder).filePath(file), "x");
  const QByteArray held = QFile::encodeName(QDir(folder).filePath(".Mine.rdb.partial-abcdefgh"));
  const int writer = ::open(held.constData(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);

  startProgram();
  ::close(writer);
  const auto& launchbox = window("Select Database!")->control<ui::ListBox>("launchbox");
  EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(".Notes.rdb.partial-k3x9q0ab")));
  EXPECT_EQ(rows(launchbox), readdirNames(folder));
  QStringList sorted = rows(launchbox);
  sorted.sort();
  EXPECT_EQ(sorted, QStringList({".Mine.rdb.partial-abcdefgh", ".No2481234.rdb.partial", "Notes.rdb"}));
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(AppTest, DataFolderThatCannotBeMadeLeavesTheListEmptyAndSilent) {
  // A file where the folder should be: the folder cannot be made.
  writeFile(programPath("Put data files here!"), "not a folder");
  startProgram();
  EXPECT_EQ(window("Select Database!")->control<ui::ListBox>("launchbox").ListCount(), 0);
  EXPECT_TRUE(messages.isEmpty());
}
