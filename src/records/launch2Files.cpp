// The record window's commands on files: "Export Record!", "Backup Database!" (also run by
// Close, which is here), "Load File!" and "New DB", and the choosing and reading of a text
// file that "Load File!" and "Append File!" share.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "recordmodel/BackupName.h"
#include "recordmodel/EngineReason.h"
#include "records/Backup.h"
#include "recordmodel/Numbers.h"
#include "recordmodel/Segments.h"
#include "records/launch2.h"
#include "shell/AppGlobals.h"
#include "shell/Application.h"
#include "shell/FileNames.h"
#include "shell/FilesByName.h"
#include "shell/Tell.h"
#include "ui/BusyCursor.h"
#include "ui/EditField.h"
#include "ui/FileDialogs.h"
#include "ui/Progress.h"
#include "ui/Services.h"
#include "recordmodel/TextFiles.h"

namespace records {

namespace {

const ui::FileType exportFiles{QStringLiteral("plain/text"), {QStringLiteral("*.txt")}};

QString notBackedUp(const QString& reason) {
  return QStringLiteral("Clipnest has not been backed up! ") + reason;
}

}  // namespace

std::optional<QString> launch2::chooseTextFile() {
  globals_.workItem = ui::GetOpenFolderItem({QStringLiteral("text"), {QStringLiteral("*.txt")}});
  if (!globals_.workItem) return std::nullopt;
  if (auto text = recordmodel::readTextFile(globals_.workItem->AbsolutePath())) return text;
  ui::Message(QStringLiteral("The file %1 could not be read! The page has not been changed.")
                  .arg(globals_.workItem->Name()));
  return std::nullopt;
}

// A backup follows a commit, which writes every changed page and clears the file's
// open-transaction flag, so the copy is a whole database. After a failed commit the file may
// not be one: no copy is made then.
void launch2::backUpDatabase(const recordmodel::Outcome& committed) {
  globals_.workItem = ui::FolderItem::forPath(shell::dataFolderName);
  globals_.timeStamp = ui::Date::Now();
  const QString name = recordmodel::backupName(globals_.databaseName, globals_.timeStamp->moment());
  const auto destination = globals_.workItem->Child(name);
  const auto& source = globals_.databaseFile;  // the file by its bytes, whatever its name holds
  if (!committed) {
    ui::Message(notBackedUp(QStringLiteral("The database could not be written: ") +
                            QString::fromStdString(globals_.currentDatabase->ErrorMessage())));
    return;
  }
  ui::busy::workFollows();  // a large file takes a while to copy
  std::optional<qint64> savedLength;
  if (globals_.currentDatabase && globals_.currentDatabase->isOpen())
    savedLength = qint64(globals_.currentDatabase->SavedLength());
  // A large file takes a while where the file system shares no blocks: its progress shows
  // until the copy is done.
  db::FileOutcome copied;
  ui::Progress(QStringLiteral("Clipnest is backing up %1!").arg(globals_.databaseName))
      .whileRunning([&](const ui::Progress::Told& told) {
        copied = copyDatabaseFile(*source, *destination, savedLength, told);
      });
  switch (copied.refusal) {
    case db::FileRefusal::None:
      ui::Message(QStringLiteral("Clipnest has been backed up!"));
      break;
    case db::FileRefusal::OpenDatabase:
      ui::Message(notBackedUp(QStringLiteral("Its backup copy would be named %1, which is the "
                                             "open database file itself. Please try again in "
                                             "a moment.")
                                  .arg(name)));
      break;
    case db::FileRefusal::Link:
      ui::Message(notBackedUp(QStringLiteral("The name %1 belongs to a symbolic link in the folder "
                                             "(Put data files here!), which Clipnest does not "
                                             "write through.")
                                  .arg(name)));
      break;
    case db::FileRefusal::Failed:
      ui::Message(notBackedUp(QStringLiteral("The copy %1 could not be written in the folder "
                                             "(Put data files here!): %2.")
                                  .arg(name, QString::fromStdString(copied.message))));
      break;
    default:
      ui::Message(notBackedUp(shell::refusalSentence(copied, name)));
      break;
  }
}

void launch2::Close() {
  backUpDatabase(recordmodel::putCursorAway(globals_));
  // The scratch database takes the place of the record file, which nothing refers to then.
  QDir().mkpath(ui::PreferencesFolder());
  globals_.scratchDatabaseFile =
      ui::FolderItem::forPath(ui::PreferencesFolder())->Child(shell::scratchDatabaseName);
  globals_.currentCursor.reset();
  globals_.currentDatabase.reset();
  // The scratch file is ours to throw away; a link of its name is removed, not written
  // through (making the database would empty whatever file it points to).
  const QString scratchPath = globals_.scratchDatabaseFile->AbsolutePath();
  if (QFileInfo(scratchPath).isSymLink()) QFile::remove(scratchPath);
  db::OpenError error;
  globals_.currentDatabase = db::Database::Create(globals_.scratchDatabaseFile->NativePath(), &error);
  if (!globals_.currentDatabase)
    ui::Message(QStringLiteral("The scratch database %1 could not be made! %2 The database %3 has "
                               "been closed all the same; nothing was lost.")
                    .arg(scratchPath, recordmodel::openReason(error), globals_.databaseName));
  globals_.pageText = field("page").Text();
}

void launch2::export_Action() {
  const QString keywords = field("urlfield").Text();
  const QString text = field("page").Text();
  globals_.workItem = ui::GetSaveFolderItem(exportFiles, keywords);
  if (globals_.workItem) {
    const db::FileOutcome written =
        shell::writeTextFile(shell::resolvedDialogAnswer(globals_.workItem->NativePath()), text);
    const QString refused = shell::refusalSentence(written, globals_.workItem->Name());
    if (!refused.isEmpty())
      ui::Message(refused + QStringLiteral(" The page has not been exported."));
    else if (!written)
      ui::Message(QStringLiteral("The file %1 could not be written! The page has not been "
                                 "exported. %2.")
                      .arg(globals_.workItem->Name(), QString::fromStdString(written.message)));
  }
  field("page").setFocus();
}

void launch2::backup_Action() { backUpDatabase(recordmodel::putCursorAway(globals_)); }

void launch2::launch_Action() {
  if (const auto text = chooseTextFile()) {
    const recordmodel::Result<QString> page = recordmodel::loadedPage(*text);
    if (shell::tell(page.outcome)) {
      globals_.pageText = page.value;
      field("page").SetText(globals_.pageText);
      field("urlfield").SetText(globals_.workItem->Name());
      keywordsBeforeSearch_.reset();
    }
  }
  giveKeywordsBack();  // when nothing was loaded in their place
  enterEditingState();
  field("idfield").SetText(QString::number(globals_.nextRecordNumber));
  field("page").setFocus();
}

void launch2::newdb_Action() {
  shell::tell(recordmodel::putCursorAway(globals_));
  close();
  app_.sharedWindow1();
}

}  // namespace records
