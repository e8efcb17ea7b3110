// The record window's commands on files: "Load File!" and "Append File!" with the page's limit
// and line ends, "Export Record!", "Backup Database!" and the backup made when the window
// closes, and "New DB" back to the chooser.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "chooser/Window1.h"
#include "db/Database.h"
#include "recordmodel/BackupName.h"
#include "shell/AppGlobals.h"
#include "support/Folders.h"
#include "support/RecordWindow.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"
#include "ui/MenuBar.h"
#include "ui/Progress.h"

namespace {

const char* const backedUp = "Clipnest has been backed up!";
// "launch" refuses with this text and "append" with the next one, both when the page would pass
// 55000 characters.
const char* const tooLongToLoad =
    "The incoming text will make the length of the current page too long! Please edit the "
    "incoming text and try again!";
const char* const tooLongToAdd =
    "The additional text will make the current record too large! Please save the current "
    "record and then you may proceed!";

// Each test starts with the record window open on four records, so the next free number is 5. A
// dialog's answer is set before the click that asks for it, and messages gathers what the program
// says in order, so comparing the whole list also shows that nothing else was said.
class FilesTest : public RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    if (!HasFatalFailure()) openWindow(numberedRows(4));
  }
  // A text file in the folder the tests keep their other files in.
  QString textFile(const QString& name, const QByteArray& bytes) {
    const QString path = preferencesPath(name);
    writeFile(path, bytes);
    return path;
  }
  // The clock's backup name for Notes.rdb: 2024-08-01 02:03:04.
  QString backupPath() const { return dataPath("No2481234.rdb"); }
};

}  // namespace

TEST_F(FilesTest, LoadReplacesThePageAndCountsAsANewRecord) {
  openDialogAnswer = textFile("notes.txt", "one\r\ntwo\rthree\nfour");
  click("searchtext");  // loading puts any panel away
  setPage("old page");
  click("launch");
  // Every CR becomes a line break of its own and the LF after it stays, so CR LF counts twice:
  // "one\r\ntwo" turns into "one\n\ntwo". The field shows each break as CR LF, while pageText in
  // the next check holds plain LF.
  EXPECT_EQ(field("page").Text(), "one\r\n\r\ntwo\r\nthree\r\nfour");
  EXPECT_EQ(app->globals().pageText, "one\n\ntwo\nthree\nfour");
  EXPECT_EQ(field("urlfield").Text(), "notes.txt");
  // The loaded page is given the next free number before anything is stored, which is why the
  // update below is refused and the file still has four rows.
  EXPECT_EQ(field("idfield").Text(), "5");
  EXPECT_TRUE(isShown("page"));
  EXPECT_FALSE(isShown("idlist"));
  EXPECT_TRUE(isEnabled("delrec"));
  click("updaterecord");
  EXPECT_EQ(messages, QStringList{"You must save this record before you can update it!"});
  EXPECT_EQ(rowsNow().size(), 4u);
}

TEST_F(FilesTest, LoadTakesAtMost55000Characters) {
  // Exactly 55000 characters are taken; one more, further down, is refused as a whole and leaves
  // page, keywords and number as they were.
  openDialogAnswer = textFile("full.txt", QByteArray(55000, 'x'));
  click("launch");
  EXPECT_EQ(field("page").Text(), QString(55000, 'x'));

  setPage("kept");
  field("urlfield").SetText("kept keys");
  openDialogAnswer = textFile("over.txt", QByteArray(55001, 'x'));
  click("launch");
  EXPECT_EQ(messages, QStringList{tooLongToLoad});
  EXPECT_EQ(field("page").Text(), "kept");
  EXPECT_EQ(field("urlfield").Text(), "kept keys");
  EXPECT_EQ(field("idfield").Text(), "5");

  // Reading stops where no page can still be within the limit, never before.
  const QByteArray emoji("\xf0\x9f\x98\x80");
  // The limit counts characters, not bytes or UTF-16 units: 55000 emoji of 4 bytes and a 3-byte
  // mark make 220003 bytes, and 110000 units in the QString, yet they load. The mark at the start
  // is dropped and does not count.
  openDialogAnswer = textFile("emoji.txt", "\xef\xbb\xbf" + emoji.repeated(55000));
  click("launch");
  EXPECT_EQ(field("page").Text(), QString::fromUtf8(emoji.repeated(55000)));
}

TEST_F(FilesTest, LoadDecodesUtf8AndElseWindows1252) {
  openDialogAnswer = textFile("utf8.txt", "caf\xc3\xa9 \xe2\x82\xac");
  click("launch");
  EXPECT_EQ(field("page").Text(), QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"));
  // The byte E9 followed by a space is not valid UTF-8, so the file is read as Windows-1252, where
  // E9 is é and 80 is €. The page ends up the same as from the UTF-8 file.
  openDialogAnswer = textFile("ansi.txt", "caf\xe9 \x80");
  click("launch");
  EXPECT_EQ(field("page").Text(), QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"));
}

TEST_F(FilesTest, FileThatCannotBeReadChangesNothing) {
  setPage("kept");
  openDialogAnswer = preferencesPath("gone.txt");
  click("append");
  EXPECT_EQ(messages,
            QStringList{"The file gone.txt could not be read! The page has not been changed."});
  click("launch");
  EXPECT_EQ(messages.size(), 2);
  EXPECT_EQ(field("page").Text(), "kept");
  // A load that succeeds puts the file's name here, so an empty field shows that the failed one
  // stopped before touching the keywords.
  EXPECT_EQ(field("urlfield").Text(), "");

  // A pipe is refused before it is opened: opening it would wait for a writer. Should the
  // program wait all the same, a writer comes after a while and the test fails instead of
  // hanging.
  const QString pipe = preferencesPath("pipe");
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  std::atomic<bool> done = false;
  // Opening a pipe for writing with O_NONBLOCK fails at once while no reader has it open, so the
  // thread can poll: 300 tries 10 ms apart, about 3 seconds. If an open succeeds, closing that end
  // again gives the waiting reader its end of file.
  std::thread writer([&pipe, &done] {
    for (int attempt = 0; attempt < 300 && !done; ++attempt) {
      const int end = open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
      if (end >= 0) return void(::close(end));  // a reader is waiting
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  openDialogAnswer = pipe;
  click("launch");
  // Set before the join, so that the thread stops at its next look instead of using up all its
  // tries. The join must come before pipe and done go out of scope, as the thread uses both by
  // reference.
  done = true;
  writer.join();
  EXPECT_EQ(messages.last(), "The file pipe could not be read! The page has not been changed.");
  EXPECT_EQ(field("page").Text(), "kept");
}

TEST_F(FilesTest, AppendFileAddsItsTextWithCarriageReturnsAsLineFeeds) {
  // The added text is given as the record holds it, with LF. CR LF yields two breaks here as it
  // does when loading, so "a\r\nb\r\n" adds "a\n\nb\n\n".
  const struct {
    const char* bytes;
    const char* added;
  } lineEnds[] = {{"a\r\nb\r\n", "a\n\nb\n\n"}, {"a\rb\r", "a\nb\n"}, {"a\nb\n", "a\nb\n"}};
  for (const auto& lineEnd : lineEnds) {
    setPage("page:");
    field("urlfield").SetText("keys stay");
    openDialogAnswer = textFile("add.txt", lineEnd.bytes);
    click("append");
    EXPECT_EQ(pageText(), QString("page:") + lineEnd.added);
    // Appending leaves the keywords alone, whereas loading replaces them with the file's name.
    EXPECT_EQ(field("urlfield").Text(), "keys stay");
  }
  EXPECT_TRUE(messages.isEmpty());
  openDialogAnswer.clear();  // a cancelled dialog changes nothing
  click("append");
  EXPECT_EQ(pageText(), "page:a\nb\n");
}

// The limit applies to the page and the new text together: 50000 + 5000 = 55000 fits, 50000 + 5001
// does not. In the second case no part of the file is added.
TEST_F(FilesTest, AppendFileStaysWithinTheLimitOfThePage) {
  setPage(QString(50000, 'p'));
  openDialogAnswer = textFile("five.txt", QByteArray(5000, 'f'));
  click("append");
  EXPECT_EQ(field("page").Text().size(), 55000);
  EXPECT_TRUE(messages.isEmpty());

  setPage(QString(50000, 'p'));
  openDialogAnswer = textFile("more.txt", QByteArray(5001, 'f'));
  click("append");
  EXPECT_EQ(messages, QStringList{tooLongToAdd});
  EXPECT_EQ(field("page").Text(), QString(50000, 'p'));
}

TEST_F(FilesTest, ExportWritesThePageAsUtf8UnderTheChosenName) {
  setPage(QString::fromUtf8("caf\xc3\xa9\nline two"));
  field("urlfield").SetText("my keywords");
  saveDialogAnswer = preferencesPath("exported");
  click("export");
  // The keywords are offered as the file's name, but the name chosen in the dialog is the one
  // written to.
  EXPECT_EQ(saveDialogSuggestion, "my keywords");
  // The page's LF goes out as CR LF and é as its two UTF-8 bytes.
  EXPECT_EQ(readFile(saveDialogAnswer), "caf\xc3\xa9\r\nline two");

  setPage("");
  // The name is the same as before, so this export also has to replace the longer file written
  // above.
  click("export");  // an empty page makes an empty file
  EXPECT_TRUE(QFileInfo::exists(saveDialogAnswer));
  EXPECT_EQ(readFile(saveDialogAnswer), "");
  EXPECT_TRUE(messages.isEmpty());
}

// A record whose bytes are not all UTF-8 (another program wrote them) shows each stray byte as
// the character of its number, and its export holds that text as UTF-8, as the tool's exports do.
TEST_F(RecordWindowTest, ARecordThatIsNotUtf8IsShownAndExportedWithEveryByte) {
  openWindow({{"2", "caf\xe9 \xa9 \xc3\xa9", "k\xe9", "d"}});
  doubleClickRow("idlist2", 2);
  EXPECT_EQ(pageText(), QString::fromUtf8("caf\u00e9 \u00a9 \u00e9"));
  EXPECT_EQ(field("urlfield").Text(), QString::fromUtf8("k\u00e9"));
  saveDialogAnswer = preferencesPath("exported");
  click("export");
  EXPECT_EQ(readFile(saveDialogAnswer), "caf\xc3\xa9 \xc2\xa9 \xc3\xa9");
  EXPECT_EQ(rowsNow()[1].text, "caf\xe9 \xa9 \xc3\xa9");  // showing it changed nothing stored
}

// The disk refuses the flush: the export is not done, says why, and the old file stays with
// nothing beside it.
TEST_F(FilesTest, ExportThatCannotBeWrittenSaysSoAndLeavesTheOldFile) {
  saveDialogAnswer = preferencesPath("taken");
  writeFile(saveDialogAnswer, "the old export");
  const QStringList before = QDir(preferencesPath("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  setPage("page");
  db::replaceFileFlushForTests([](int) {
    errno = EIO;
    return -1;
  });
  click("export");
  db::replaceFileFlushForTests(nullptr);
  EXPECT_EQ(messages, QStringList{"The file taken could not be written! The page has not been exported. The file " +
                                  saveDialogAnswer + " could not be flushed to the disk: Input/output error."});
  EXPECT_EQ(readFile(saveDialogAnswer), "the old export");
  EXPECT_EQ(QDir(preferencesPath("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

// Two characters of the name, then the moment's numbers without leading zeros.
TEST(BackupName, TakesTwoCharactersOfTheNameAndTheMomentUnpadded) {
  const QString grin = QString::fromUcs4(U"\U0001F600");
  const struct {
    QString database;
    QDateTime moment;
    QString name;
  } cases[] = {
      {"Recipes.rdb", {QDate(1999, 8, 12), QTime(15, 7, 5)}, "Re998121575.rdb"},
      {"MyDB.rdb", {QDate(1999, 8, 12), QTime(14, 5, 9)}, "My998121459.rdb"},
      {"A.rdb", {QDate(2000, 1, 2), QTime(0, 0, 0)}, "A.0012000.rdb"},
      {"Notes.rdb", {QDate(2024, 12, 31), QTime(1, 23, 45)}, "No24123112345.rdb"},
      {"Notes.rdb", {QDate(2024, 12, 31), QTime(12, 3, 45)}, "No24123112345.rdb"},
      // A character outside the basic plane counts as one and is never cut in half.
      {"a" + grin + "b.rdb", {QDate(2024, 8, 1), QTime(2, 3, 4)}, "a" + grin + "2481234.rdb"},
      {grin + grin + ".rdb", {QDate(2024, 8, 1), QTime(2, 3, 4)}, grin + grin + "2481234.rdb"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(recordmodel::backupName(c.database, c.moment).toStdString(),
              c.name.toStdString());
}

TEST_F(FilesTest, TwoBackupsInOneSecondShareTheirName) {
  // The clock gives both clicks the same moment, so the second copy takes the place of the first.
  // Both are reported as done, and the folder holds one backup beside the database.
  click("backup");
  click("backup");
  EXPECT_EQ(messages, QStringList({backedUp, backedUp}));
  EXPECT_EQ(fileRows(backupPath()), rowsNow());
  QStringList backups = QDir(programPath("Put data files here!")).entryList({"*.rdb"}, QDir::Files);
  EXPECT_EQ(backups, QStringList({"No2481234.rdb", "Notes.rdb"}));
}

// A commit grows the open file by zero pages ahead of their use; the copy holds the saved
// pages alone, as the file is once it is closed.
TEST_F(FilesTest, BackupHoldsTheSavedPagesWithoutThoseMadeAhead) {
  setPage(QString(6000, 'p'));
  click("savrec");
  click("backup");
  EXPECT_EQ(messages.last(), backedUp);
  const QByteArray file = readFile(databasePath()), backup = readFile(backupPath());
  // The open file must be longer than its copy, or the checks below would prove nothing about
  // pages made ahead.
  EXPECT_GT(file.size(), backup.size());
  // The copy ends on a page boundary: 64 bytes and then whole pages of 8192.
  EXPECT_EQ((backup.size() - 64) % 8192, 0);
  EXPECT_EQ(file.left(backup.size()), backup);
  // What the copy leaves out is nothing but zeros, so no saved data is missing from it.
  EXPECT_EQ(file.mid(backup.size()), QByteArray(file.size() - backup.size(), '\0'));
  EXPECT_EQ(fileRows(backupPath()), rowsNow());
}

// A backup is done only once it is on the disk: a flush the disk refuses is a failed backup,
// told as such, and no copy is left in the folder.
TEST_F(FilesTest, BackupWhoseFlushFailsIsNotDoneAndLeavesNoFile) {
  const QStringList before = QDir(dataPath("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  db::replaceFileFlushForTests([](int) {
    errno = ENOSPC;
    return -1;
  });
  click("backup");
  db::replaceFileFlushForTests(nullptr);
  EXPECT_EQ(messages, QStringList{"Clipnest has not been backed up! The copy No2481234.rdb could not be written in "
                                  "the folder (Put data files here!): The file " + backupPath() +
                                  " could not be flushed to the disk: No space left on device."});
  EXPECT_EQ(QDir(dataPath("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

TEST_F(FilesTest, BackupNeverWritesThroughALink) {
  QTemporaryDir elsewhere;
  const QString outside = QDir(elsewhere.path()).filePath("someone's.txt");
  writeFile(outside, "not a database");
  // The link sits under the very name the backup will take, so a plain write to that name would
  // follow it and overwrite the file outside.
  ASSERT_TRUE(QFile::link(outside, backupPath()));
  click("backup");
  EXPECT_EQ(messages, QStringList{"Clipnest has not been backed up! The name No2481234.rdb belongs "
                                  "to a symbolic link in the folder (Put data files here!), which "
                                  "Clipnest does not write through."});
  EXPECT_EQ(readFile(outside), "not a database");
}

TEST_F(FilesTest, BackupNeverCopiesTheDatabaseOntoItself) {
  // An opened backup can bear the name its own backup gets at this moment.
  app->globals().currentDatabase.reset();
  recordWindow->close();
  messages.clear();
  // The name is made from "No" and the moment 24 8 1 2 3 4, so a database called No2481234.rdb
  // gets its own name back. Copying would then write over the file being read.
  databaseName = "No2481234.rdb";
  openWindow(numberedRows(3));
  click("backup");
  EXPECT_EQ(messages, QStringList{"Clipnest has not been backed up! Its backup copy would be "
                                  "named No2481234.rdb, which is the open database file itself. "
                                  "Please try again in a moment."});
  EXPECT_EQ(rowsNow().size(), 3u);
}

TEST_F(FilesTest, ClosingBacksUpAndLetsGoOfTheFileForTheScratchDatabase) {
  setPage("page at closing");
  QPointer<records::launch2> closing = recordWindow;
  clickCloseBox(*recordWindow);
  EXPECT_EQ(messages, QStringList{backedUp});
  EXPECT_EQ(fileRows(backupPath()).size(), 4u);
  const shell::AppGlobals& globals = app->globals();
  EXPECT_EQ(globals.pageText, "page at closing");
  // Closing does not leave the globals without a database: the scratch database in the preferences
  // folder takes the place of the user's file, whose cursor is dropped. The page's text outlives
  // the window in pageText.
  EXPECT_EQ(globals.scratchDatabaseFile->AbsolutePath(), preferencesPath("deletemeQX"));
  EXPECT_TRUE(QFileInfo::exists(preferencesPath("deletemeQX")));
  EXPECT_TRUE(globals.currentDatabase && globals.currentDatabase->isOpen());
  EXPECT_EQ(globals.currentCursor, nullptr);
  EXPECT_EQ(fileRows(databasePath()).size(), 4u);  // the file opens elsewhere now
}

TEST_F(FilesTest, ClosingNeverMakesTheScratchDatabaseThroughALink) {
  QTemporaryDir elsewhere;
  const QString outside = QDir(elsewhere.path()).filePath("someone's.txt");
  writeFile(outside, "not a database");
  const QString dangling = QDir(elsewhere.path()).filePath("nothing yet");
  // Two kinds of link are tried: one to a file whose content must survive, and one to a name that
  // does not exist, where writing through the link would create a file.
  for (const QString& target : {outside, dangling}) {
    // SetUp has opened the window for the first round; the second round finds it null and opens a
    // new one.
    if (recordWindow == nullptr) openWindow(numberedRows(2));
    ASSERT_TRUE(QFile::link(target, preferencesPath("deletemeQX")));
    clickCloseBox(*recordWindow);
    recordWindow = nullptr;
    EXPECT_TRUE(app->globals().currentDatabase && app->globals().currentDatabase->isOpen());
    EXPECT_TRUE(QFileInfo(preferencesPath("deletemeQX")).isFile());
    // isFile() follows links, so this check is needed to show that the link itself gave way to a
    // real file.
    EXPECT_FALSE(QFileInfo(preferencesPath("deletemeQX")).isSymLink()) << target.toStdString();
    // The database is let go before its file is removed. Both files have to be gone for the next
    // round, which puts a link under the scratch name and makes Notes.rdb anew.
    app->globals().currentDatabase.reset();  // lets go of the scratch database
    QFile::remove(preferencesPath("deletemeQX"));
    QFile::remove(databasePath());
  }
  EXPECT_EQ(readFile(outside), "not a database");
  EXPECT_FALSE(QFileInfo::exists(dangling));
}

TEST_F(FilesTest, AScratchDatabaseThatCannotBeMadeIsToldAndTheFileIsLetGo) {
  ASSERT_TRUE(QDir().mkdir(preferencesPath("deletemeQX")));  // a folder takes its name
  clickCloseBox(*recordWindow);
  // Stops the test here if a message is missing, since the checks below index both.
  ASSERT_EQ(messages.size(), 2);
  EXPECT_EQ(messages[0], backedUp);
  // Just the beginning and the end are compared, because the reason for the failure stands between
  // them.
  EXPECT_TRUE(messages[1].startsWith("The scratch database " + preferencesPath("deletemeQX") +
                                     " could not be made! "))
      << messages[1].toStdString();
  EXPECT_TRUE(messages[1].endsWith(" The database Notes.rdb has been closed all the same; nothing "
                                   "was lost."))
      << messages[1].toStdString();
  // Without a scratch database there is nothing to take over, so the pointer is null here, unlike
  // after an ordinary close.
  EXPECT_EQ(app->globals().currentDatabase, nullptr);
  EXPECT_EQ(fileRows(databasePath()).size(), 4u);  // let go: the file opens elsewhere
}

TEST_F(FilesTest, NewDbShowsTheChooserAndReopeningKeepsThePageAndKeywords) {
  setPage("carried page");
  field("urlfield").SetText("carried keys");
  click("savrec");
  // Read after saving, because the save adds its stamp line to the page, and before "newdb", which
  // takes this window away.
  const QString shownPage = field("page").Text();
  click("newdb");
  QCoreApplication::processEvents();
  EXPECT_EQ(messages, QStringList{backedUp});
  ASSERT_EQ(ui::Window::openWindows().size(), 1);
  auto* chooser = qobject_cast<chooser::Window1*>(ui::Window::openWindows().first());
  ASSERT_NE(chooser, nullptr);
  const QStringList entries = listed(chooser->control<ui::ListBox>("launchbox"));
  // The backup just made is listed too, as a database that can be opened like any other.
  EXPECT_TRUE(entries.contains("Notes.rdb") && entries.contains("No2481234.rdb"));
  EXPECT_EQ(fileRows(databasePath()).size(), 5u);

  // Opening the file again from the chooser shows the record window as it was left.
  doubleClickRow(chooser->control<ui::ListBox>("launchbox"), int(entries.indexOf("Notes.rdb")));
  QCoreApplication::processEvents();
  ASSERT_EQ(ui::Window::openWindows().size(), 1);
  recordWindow = qobject_cast<records::launch2*>(ui::Window::openWindows().first());
  ASSERT_NE(recordWindow, nullptr);
  EXPECT_EQ(recordWindow->windowTitle(), "Clipnest! Notes.rdb");
  // Still the one message from "newdb": opening the file again makes no backup.
  EXPECT_EQ(messages, QStringList{backedUp});
  EXPECT_EQ(field("page").Text(), shownPage);
  EXPECT_EQ(field("urlfield").Text(), "carried keys");
  // The page and keywords are carried over but not the number, so the page is no longer tied to
  // record 5, although that record is stored and listed.
  EXPECT_EQ(field("idfield").Text(), "");
  EXPECT_EQ(listed(list("idlist2")).last(), "5");
}

TEST_F(FilesTest, QuitFromTheRecordWindowBacksUpFirst) {
  // Quit is triggered inside the running event loop, which must end with exit code 0; the backup
  // and the closed windows are checked after it has returned.
  EXPECT_EQ(runLoop([this] { recordWindow->menuBar()->item("FileQuit").trigger(); }), 0);
  EXPECT_EQ(messages, QStringList{backedUp});
  EXPECT_TRUE(ui::Window::openWindows().isEmpty());
  EXPECT_EQ(fileRows(backupPath()).size(), 4u);
}

TEST_F(FilesTest, ABackupThatTakesLongShowsItsProgressAndKeepsTheWindowsAnswering) {
  ui::Progress::setShowAfter(0);  // every backup takes long here
  QString caption, count;
  bool recordWindowOpen = false;
  // A timer is the window system's kind of event: it is answered while the copy goes on.
  QTimer::singleShot(0, [&] {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->objectName() == "progress" && window->isVisible()) {
        caption = window->findChild<QLabel*>("progresscaption")->text();
        count = window->findChild<QLabel*>("progresscount")->text();
      }
    clickCloseBox(*recordWindow);  // waits for the backup's end
    recordWindowOpen = recordWindow->isVisible();
  });
  click("backup");
  ui::Progress::setShowAfter(1000);
  EXPECT_EQ(caption, "Clipnest is backing up Notes.rdb!");
  EXPECT_TRUE(count.endsWith(" MB copied")) << count.toStdString();
  EXPECT_TRUE(recordWindowOpen);
  EXPECT_TRUE(recordWindow->isVisible());
  EXPECT_EQ(messages, QStringList({backedUp}));
  for (QWidget* window : QApplication::topLevelWidgets())
    EXPECT_NE(window->objectName(), "progress");
}
