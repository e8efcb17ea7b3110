// The record window's writers of files by name — "Export Record!" and "Backup Database!" (the
// backup that closing and "New DB" make too) — against every hostile name: refused with a
// message naming the file, the name and the database as they were, nothing part-made left,
// nothing outside the folder changed.
#include <QDir>
#include <QTemporaryDir>
#include <thread>

#include "shell/AppGlobals.h"
#include "support/Folders.h"
#include "support/RecordWindow.h"
#include "tests/support/HostileTargets.h"

namespace {

using testsupport::Hostile;

class SafeEdgesTest : public RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    if (!HasFatalFailure()) openWindow(numberedRows(3));
    writeFile(outside(), "the victim's own text\n");
    // A commit puts the journal beside the database, where it stays while the file is open.
    setPage("a page that makes the journal");
    click("savrec");
    messages.clear();
  }
  QString outside() const { return QDir(elsewhere.path()).filePath("victim.txt"); }
  testsupport::HostileScene scene() const {
    return {dataPath("").toStdString(), databasePath().toStdString(), outside().toStdString()};
  }
  QString backupPath() const { return dataPath("No2481234.rdb"); }
  // No part-made file in the data folder.
  bool partialFilesLeft() const {
    return !QDir(dataPath("")).entryList({"*.partial-*"}, QDir::AllEntries | QDir::Hidden).isEmpty();
  }

  QTemporaryDir elsewhere;
};

struct Writer {
  const char* name;
  bool fixedName;  // the writer picks its name (the backup's): the hostile file is put there
};

const Writer kWriters[] = {{"export", false}, {"backup", true}};

TEST_F(SafeEdgesTest, EveryWindowWriterRefusesEveryHostileName) {
  for (const Writer& writer : kWriters) {
    for (const testsupport::HostileCase& hostile : testsupport::hostileCases()) {
      SCOPED_TRACE(std::string(writer.name) + " over " + hostile.label);
      std::string skipped;
      const std::string target = testsupport::makeHostile(hostile.kind, scene(), &skipped,
                                                          writer.fixedName ? backupPath().toStdString() : std::string());
      if (target.empty()) {
        std::cout << hostile.label << " skipped: " << skipped << '\n';
        continue;
      }
      const std::vector<FileRow> rows = rowsNow();
      const std::string targetBefore = testsupport::snapshotOf(target);
      const std::string outsideBefore = testsupport::snapshotOf(outside().toStdString());
      const QString shownName = QFileInfo(QString::fromStdString(target)).fileName();
      messages.clear();
      if (!writer.fixedName) saveDialogAnswer = QString::fromStdString(target);
      click(writer.name);
      if (!writer.fixedName && hostile.kind == Hostile::LinkOutside) {
        // A link picked in the dialog is resolved by that answer: the user chose its file.
        EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
        EXPECT_TRUE(readFile(outside()).startsWith("a page that makes the journal"));
        EXPECT_EQ(testsupport::snapshotOf(target), targetBefore);
        writeFile(outside(), "the victim's own text\n");
      } else {
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.front().contains(shownName)) << messages.front().toStdString();
        EXPECT_TRUE(writer.fixedName ? messages.front().startsWith("Clipnest has not been backed up!")
                                     : messages.front().endsWith("The page has not been exported."))
            << messages.front().toStdString();
        EXPECT_EQ(testsupport::snapshotOf(target), targetBefore);
        EXPECT_EQ(testsupport::snapshotOf(outside().toStdString()), outsideBefore);
      }
      EXPECT_EQ(rowsNow(), rows);
      EXPECT_TRUE(app->globals().currentDatabase->Check().empty());
      EXPECT_FALSE(partialFilesLeft());
      if (target != scene().database && target != scene().database + "-journal") {
        ::chmod(target.c_str(), 0644);
        QDir(QString::fromStdString(target)).removeRecursively();
        QFile::remove(QString::fromStdString(target));
      }
    }
  }
}

// A racing thread flips the backup's name between nothing and a link to a file outside the
// folder: however the backups meet it, the file outside never changes.
TEST_F(SafeEdgesTest, ALinkSwappedInAtTheBackupsNameChangesNothingOutside) {
  {
    testsupport::LinkFlipper flipper(backupPath().toStdString(), outside().toStdString());
    for (int k = 0; k < 60; ++k) click("backup");
  }
  EXPECT_EQ(readFile(outside()), "the victim's own text\n");
  EXPECT_FALSE(partialFilesLeft());
  for (const QString& message : messages)
    EXPECT_TRUE(message == "Clipnest has been backed up!" || message.startsWith("Clipnest has not been backed up!"))
        << message.toStdString();
}

}  // namespace
