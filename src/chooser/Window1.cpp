// The chooser's handlers: opening and closing the window, the menus, quitting, and the
// commands on the entries of the data folder (its layout is in Window1Layout.cpp).
#include "chooser/Window1.h"

#include <sys/stat.h>

#include <QAction>
#include <QFile>
#include <QScopeGuard>

#include "chooser/DataFolder.h"
#include "chooser/Names.h"
#include "chooser/Repair.h"
#include "chooser/Window1Layout.h"
#include "recordmodel/EngineReason.h"
#include "recordmodel/RecordModel.h"
#include "shell/AppGlobals.h"
#include "shell/Application.h"
#include "shell/FileNames.h"
#include "shell/ListingView.h"
#include "shell/Maker.h"
#include "shell/Tell.h"
#include "shell/TimeStamp.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"
#include "ui/MenuBar.h"
#include "ui/Progress.h"
#include "ui/PushButton.h"
#include "ui/Services.h"
#include "ui/StaticText.h"

namespace chooser {

namespace {

constexpr char folderMissing[] =
    "Error! Either the (Put data files here!) folder is missing or has been renamed!";
constexpr char nameTaken[] = "That name is already being used! Please choose another name!";
constexpr char enterName[] = "Enter a new name in the name field!";
constexpr char openFailureMessage[] = "\"%1\" could not be opened as a database! %2";
// What "Continue!" of the confirmation panel does.
constexpr int deleteEntryMode = 1;
constexpr int renameEntryMode = 2;
constexpr int listHeight = 215;
constexpr int listHeightWithPanel = 50;

std::shared_ptr<ui::FolderItem> dataFolder() {
  return ui::FolderItem::forPath(shell::dataFolderName);
}

// How a clash changes the candidate name: "New!" empties it at the first clash, so that the
// entries after it are compared with an empty name; a rename keeps comparing the name typed.
enum class AfterClash { EmptyCandidate, KeepCandidate };

// Whether an entry of the folder has, in title case, the title-cased candidate name with
// ".rdb". Every entry that clashes is told; nameinput is emptied then. Yields per entry.
bool nameClashes(const ui::FolderItem& folder, QString candidate, ui::EditField& nameinput,
                 AfterClash afterClash) {
  bool clashes = false;
  for (const QString& name : folder.EntryNames()) {
    if (titleCase(name) == candidate + QLatin1String(".rdb")) {
      ui::Message(nameTaken);
      nameinput.SetText(QString());
      if (afterClash == AfterClash::EmptyCandidate) candidate.clear();
      clashes = true;
    }
    ui::Yield();
  }
  return clashes;
}

bool isRegularFile(const ui::FolderItem& entry) {
  struct stat info {};
  return ::stat(entry.NativePath().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Before a file is renamed or deleted. The journal of a change cut short lies beside the
// file under the file's name; a renamed file would lose it and open with half-written pages.
// Opening the database once puts its last commit back and removes the journal. So an entry
// may be renamed or deleted only when that opening succeeded, or when it is no database of
// this program (a folder, a link, a special file, a file without our header), one whose
// journal was dealt with before it was found damaged, or one flagged as in the middle of a
// change with no journal beside it (the flag goes with the file, and the repair needs a name
// short enough for its copy). Otherwise (in use by another program or window, a journal that
// cannot be put back or does not belong to the change, a file that cannot be read, another
// format version) nothing may be done: the reason, or empty when the entry may be renamed or
// deleted.
QString settleCutShortChange(const ui::FolderItem& entry) {
  db::OpenError error;
  if (db::Database::Open(entry.NativePath(), &error, db::Links::Refuse)) return {};
  switch (error.reason) {
    case db::OpenFailure::NotADatabase:
    case db::OpenFailure::Damaged:
      return {};
    case db::OpenFailure::CannotOpen:  // a link is not followed; a folder or special file fails
      if (isLink(entry) || !isRegularFile(entry)) return {};
      break;
    case db::OpenFailure::InterruptedTransaction:
      if (!error.journalBeside) return {};
      break;
    default:
      break;
  }
  return QLatin1Char(' ') + recordmodel::openReason(error);
}

}  // namespace

// The members that creating or opening a database sets, as they were before, so that a
// failure leaves none of them pointing to the failed database.
struct ChosenDatabase {
  explicit ChosenDatabase(const shell::AppGlobals& globals)
      : databaseName(globals.databaseName),
        databaseFile(globals.databaseFile),
        currentDatabase(globals.currentDatabase),
        currentCursor(globals.currentCursor),
        nextRecordNumber(globals.nextRecordNumber),
        candidateNumber(globals.candidateNumber) {}

  void restore(shell::AppGlobals& globals) const {
    globals.currentCursor = currentCursor;
    globals.currentDatabase = currentDatabase;
    globals.databaseFile = databaseFile;
    globals.databaseName = databaseName;
    globals.nextRecordNumber = nextRecordNumber;
    globals.candidateNumber = candidateNumber;
  }

  QString databaseName;
  std::shared_ptr<ui::FolderItem> databaseFile;
  std::shared_ptr<db::Database> currentDatabase;
  std::shared_ptr<db::DatabaseCursor> currentCursor;
  int32_t nextRecordNumber;
  int32_t candidateNumber;
};

Window1::Window1(shell::Application& app)
    : ui::Window("Select Database!", {315, 373}, ui::rgb(2177445), ui::Frame::Document),
      app_(app),
      globals_(app.globals()) {
  buildWindow1Layout(*this);
  onAction("quit", [this] { quit_Action(); });
  onAction("new1", [this] { new1_Action(); });
  onAction("name1", [this] { name1_Action(); });
  onAction("delete", [this] { delete_Action(); });
  onAction("reallydelete", [this] { reallydelete_Action(); });
  onAction("cancel", [this] { cancel_Action(); });
  onDoubleClick("launchbox", [this] { launchbox_DoubleClick(); });
  onMenu("AppleAboutClipnest", [this] { AppleAboutClipnest(); });
}

void Window1::Open() {
  control<ui::PushButton>("reallydelete").hide();
  control<ui::PushButton>("cancel").hide();
  control<ui::StaticText>("mesagetxt").hide();
  globals_.workItem = ui::FolderItem::forPath(shell::dataFolderName);
  if (!refuseLinkedDataFolder()) {
    globals_.workItem->CreateAsFolder();
    if (globals_.workItem->Exists()) {
      // What a killed New!, backup or copy left under its hidden part-made name is no entry.
      db::sweepPartialFiles(globals_.workItem->NativePath());
      listDataFolder();
    }
  }
  // The keys choose a database, or name the first one when there is none.
  const bool listed = control<ui::ListBox>("launchbox").ListCount() > 0;
  control<QWidget>(listed ? "launchbox" : "nameinput").setFocus();
}

bool Window1::refuseLinkedDataFolder() {
  if (!isLink(*dataFolder())) return false;
  control<ui::ListBox>("launchbox").DeleteAllRows();
  listedNames_.clear();
  ui::Message(linkedDataFolderMessage);
  return true;
}

void Window1::listDataFolder() {
  auto& launchbox = control<ui::ListBox>("launchbox");
  // One reading of the folder: asking for each entry by position reads it from the start
  // again, which grows with the square of the entries (each closed record window adds one).
  for (const QByteArray& name : globals_.workItem->NativeEntryNames()) {
    launchbox.AddRow(QFile::decodeName(name));
    listedNames_.append(name);
    ui::Yield();
  }
}

void Window1::refillList() {
  control<ui::ListBox>("launchbox").DeleteAllRows();
  listedNames_.clear();
  listDataFolder();
}

void Window1::Close() {
  globals_.scratchDatabaseFile = ui::FolderItem::forPath(ui::PreferencesFolder())
                                     ->Child(shell::scratchDatabaseName);
  if (globals_.databaseFile) globals_.scratchDatabaseFile->Delete();
}

void Window1::EnableMenuItems(ui::MenuBar& menus) {
  menus.item("AppleAboutClipnest").setEnabled(true);
}

void Window1::AppleAboutClipnest() { app_.newAboutWindow(); }

void Window1::quit_Action() { app_.quit(); }

void Window1::new1_Action() {
  const ChosenDatabase before(globals_);
  auto& nameinput = control<ui::EditField>("nameinput");
  nameinput.setFocus();  // where another name is typed after a refusal
  globals_.databaseName = nameinput.Text();
  QString candidate = titleCase(globals_.databaseName);
  globals_.workItem = dataFolder();
  if (refuseLinkedDataFolder()) return;
  if (!globals_.workItem->Exists()) {
    ui::Message(folderMissing);
    return;
  }
  if (nameClashes(*globals_.workItem, candidate, nameinput, AfterClash::EmptyCandidate))
    candidate.clear();
  if (candidate.isEmpty()) {
    ui::Message(enterName);
    return;
  }
  if (const QString refused = refusedNameMessage(globals_.databaseName); !refused.isEmpty()) {
    ui::Message(refused);
    return;
  }
  globals_.databaseName += QLatin1String(".rdb");
  const recordmodel::Stamp stamp = shell::takeStamp(globals_);
  globals_.databaseFile = globals_.workItem->Child(globals_.databaseName);
  // A creation that fails part-way can leave the file behind; unlisted, it would take the name.
  const bool nameWasFree = !globals_.databaseFile->Exists();
  finishChoosing(before, createDatabase(stamp),
                 QStringLiteral("The database \"%1\" could not be created! %2"), nameWasFree);
}

QString Window1::createDatabase(const recordmodel::Stamp& stamp) {
  if (!canWriteIn(*globals_.workItem)) return unwritableFolderReason;
  // The record table and record one are made before the file takes its name: a failure or a
  // kill on the way leaves no database of the name.
  db::OpenError error;
  QString notFilled;
  globals_.currentDatabase = db::Database::Create(globals_.databaseFile->NativePath(), &error, [&](db::Database& made) {
    globals_.currentDatabase = made.shared_from_this();
    if (const recordmodel::Outcome table = recordmodel::createRecordTable(globals_); !table) {
      notFilled = table.reason();
    } else if (!shell::tell(recordmodel::writeRecordOne(globals_, stamp, QString::fromLatin1(shell::makerWebSite)))) {
      notFilled = QStringLiteral("Its first record could not be written.");  // the refused record was told first
    }
    return notFilled.isEmpty();
  });
  if (!globals_.currentDatabase) {
    globals_.currentCursor.reset();
    return notFilled.isEmpty() ? recordmodel::openReason(error) : notFilled;
  }
  return {};
}

void Window1::name1_Action() {
  if (const auto entry = entryToConfirm("You must select an item or create a new database!"))
    showPanel(QStringLiteral("You are about to RENAME the file named\r") + entry->Name() +
                  QStringLiteral("\rType the new name in the field below and click continue!"),
              renameEntryMode);
}

void Window1::delete_Action() {
  if (const auto entry = entryToConfirm("You must select an item!"))
    showPanel(QStringLiteral("You are about to delete the file named\r") + entry->Name(),
              deleteEntryMode);
}

std::shared_ptr<ui::FolderItem> Window1::entryToConfirm(const char* noSelectionMessage) {
  globals_.workItem = dataFolder();
  if (refuseLinkedDataFolder()) return nullptr;
  if (control<ui::ListBox>("launchbox").ListIndex() < 0) {
    control<ui::ListBox>("launchbox").setFocus();
    ui::Message(noSelectionMessage);
    return nullptr;
  }
  auto entry = selectedEntry();
  if (entry) globals_.workItem = entry;
  return entry;
}

void Window1::reallydelete_Action() {
  auto& nameinput = control<ui::EditField>("nameinput");
  globals_.workItem = dataFolder();
  const bool linked = refuseLinkedDataFolder();
  if (globals_.confirmMode == deleteEntryMode && !linked) {
    if (const auto entry = selectedEntry()) deleteEntry(*entry);
    if (globals_.workItem->Exists()) refillList();
  }
  if (globals_.confirmMode == renameEntryMode && !linked && !globals_.workItem->Exists())
    ui::Message(folderMissing);  // the panel closing in silence would pass for a rename
  if (globals_.confirmMode == renameEntryMode && !linked && globals_.workItem->Exists()) {
    nameClashes(*globals_.workItem, titleCase(nameinput.Text()), nameinput,
                AfterClash::KeepCandidate);
    const QString newName = nameinput.Text();
    const QString refused = refusedNameMessage(newName);
    if (newName.isEmpty()) {
      ui::Message(enterName);
    } else if (!refused.isEmpty()) {
      ui::Message(refused);
    } else if (const auto entry = selectedEntry()) {
      const QString oldName = entry->Name();
      const QString unsettled = settleCutShortChange(*entry);
      if (!unsettled.isEmpty() || !entry->SetName(newName + QLatin1String(".rdb")))
        ui::Message(QStringLiteral("The file \"%1\" could not be renamed to \"%2\"!%3")
                        .arg(oldName, newName + QLatin1String(".rdb"),
                             unsettled.isEmpty() ? folderReason() : unsettled));
    }
    refillList();
  }
  setPanelShown(false);
  nameinput.SetText(QString());
}

void Window1::cancel_Action() {
  globals_.workItem = dataFolder();
  if (!refuseLinkedDataFolder()) {
    if (!globals_.workItem->Exists())
      ui::Message(folderMissing);
    else
      refillList();
  }
  setPanelShown(false);
}

void Window1::launchbox_DoubleClick() {
  const ChosenDatabase before(globals_);
  if (refuseLinkedDataFolder()) return;
  const auto& launchbox = control<ui::ListBox>("launchbox");
  globals_.databaseName = launchbox.Text();
  if (globals_.databaseName.isEmpty()) {
    ui::Message("Not a valid database file!");
    return;
  }
  // The entry of the row's name, by the name's bytes (the shown name may not give them back).
  globals_.databaseFile = globals_.workItem->NativeChild(listedNames_.at(launchbox.ListIndex()));
  // The entry itself is opened, never what a link there points to (no check beforehand that
  // the entry could be swapped against in between).
  db::OpenError error;
  globals_.currentDatabase =
      db::Database::Open(globals_.databaseFile->NativePath(), &error, db::Links::Refuse);
  if (!globals_.currentDatabase && error.reason == db::OpenFailure::CannotOpen &&
      isLink(*globals_.databaseFile))
    return finishChoosing(before, linkedEntryReason, openFailureMessage, false);
  const bool repairOffered =
      !globals_.currentDatabase && error.reason == db::OpenFailure::InterruptedTransaction;
  if (repairOffered) {
    if (!offerRepair(*globals_.databaseFile)) {
      before.restore(globals_);  // declined or told
      refillListIfChanged();
      return;
    }
    globals_.currentDatabase =
        db::Database::Open(globals_.databaseFile->NativePath(), &error, db::Links::Refuse);
  }
  finishChoosing(before, globals_.currentDatabase ? QString() : recordmodel::openReason(error),
                 openFailureMessage, false);
  if (repairOffered && isVisible()) refillListIfChanged();
}

void Window1::refillListIfChanged() {
  if (listedNames_ != globals_.workItem->NativeEntryNames()) refillList();
}

void Window1::finishChoosing(const ChosenDatabase& before, QString failure,
                             const QString& failureMessage, bool removeFailedFile) {
  recordmodel::Result<recordmodel::RecordListing> numbers;
  if (failure.isEmpty()) {
    numbers = [&] {
      const ui::Progress shown(QStringLiteral("Clipnest is opening %1!").arg(globals_.databaseName));
      auto found = recordmodel::findNextRecordNumber(globals_);
      shell::showListing(control<ui::ListBox>("idlist1"), found.value);
      return found;
    }();
    if (!numbers.outcome) failure = numbers.outcome.reason();
  }
  if (failure.isEmpty()) {
    if (!canWriteIn(*dataFolder()))
      ui::Message(QStringLiteral("%1 \"%2\" can be read, but no change to it can be saved and no "
                                 "backup of it made.")
                      .arg(unwritableFolderReason, globals_.databaseName));
    close();
    // Nothing has changed the database since the walk: the record window lists its numbers.
    globals_.numbersJustListed = std::move(numbers.value);
    const auto handedOver = qScopeGuard([this] { globals_.numbersJustListed.reset(); });
    app_.sharedLaunch2();
    return;
  }
  const auto failed = globals_.databaseFile;
  before.restore(globals_);  // lets go of the failed database
  if (removeFailedFile) failed->Delete();
  ui::Message(failureMessage.arg(failed->Name(), failure));
}

void Window1::deleteEntry(const ui::FolderItem& entry) const {
  if (entry.IsFolder() && !isLink(entry)) return;  // a sub-folder is never deleted
  // No journal stays behind to meet a later file of the name.
  const QString unsettled = settleCutShortChange(entry);
  if (!unsettled.isEmpty() || (!entry.Delete() && entry.Exists()))
    ui::Message(QStringLiteral("The file \"%1\" could not be deleted!%2")
                    .arg(entry.Name(), unsettled.isEmpty() ? folderReason() : unsettled));
}

QString Window1::folderReason() const {
  return canWriteIn(*dataFolder()) ? QString() : QLatin1Char(' ') + QString(unwritableFolderReason);
}

void Window1::showPanel(const QString& caption, int mode) {
  control<ui::StaticText>("mesagetxt").SetCaption(caption);
  globals_.confirmMode = mode;
  setPanelShown(true);
  // A rename waits for the new name; a delete for the answer.
  control<QWidget>(mode == renameEntryMode ? "nameinput" : "reallydelete").setFocus();
}

void Window1::setPanelShown(bool shown) {
  for (const char* name : {"mesagetxt", "reallydelete", "cancel"})
    control<QWidget>(name).setVisible(shown);
  auto& launchbox = control<ui::ListBox>("launchbox");
  launchbox.resize(launchbox.width(), shown ? listHeightWithPanel : listHeight);
  for (const char* name : {"launchbox", "new1", "name1", "delete"})
    control<QWidget>(name).setEnabled(!shown);
  if (!shown) launchbox.setFocus();
}

std::shared_ptr<ui::FolderItem> Window1::selectedEntry() {
  const auto& launchbox = control<ui::ListBox>("launchbox");
  const QString shown = launchbox.Text();
  const auto folder = dataFolder();
  auto entry = folder->Item(launchbox.ListIndex() + 1);
  if (entry && entry->NativeName() == listedNames_.value(launchbox.ListIndex())) return entry;
  globals_.workItem = folder;
  if (!folder->Exists()) {
    ui::Message(folderMissing);  // the list stays as it was: there is nothing to list
    return nullptr;
  }
  ui::Message(QStringLiteral("The data folder has changed: \"%1\" is no longer at its place in "
                             "the list! Nothing was changed; the list has been refreshed.")
                  .arg(shown));
  refillList();
  return nullptr;
}

void install(shell::Application& app) {
  app.setWindow1Factory([](shell::Application& owner) { return new Window1(owner); });
}

}  // namespace chooser
