// The database chooser: lists the entries of the data folder beside the program file, in the
// order the file system enumerates them; creates a database ("New!"), renames or deletes the
// selected entry after the confirmation panel ("Rename!", "Delete!", "Continue!",
// "Cancel!"), and opens the double-clicked entry in the record window, offering to repair one
// that a program left in the middle of a change.
//
// Invariants: a typed name never leaves the data folder, and no command acts through a data
// folder that is a symbolic link or opens an entry that is one; rename and delete touch only
// the entry that still has, at the selected position, the name the list shows; a database
// that could not be created or opened leaves no AppGlobals member pointing to it.
#pragma once

#include <memory>

#include "ui/Window.h"

namespace shell {
struct AppGlobals;
class Application;
}  // namespace shell
namespace ui {
class FolderItem;
}
namespace recordmodel {
class Stamp;
}

namespace chooser {

struct ChosenDatabase;

class Window1 : public ui::Window {
  Q_OBJECT

 public:
  explicit Window1(shell::Application& app);

  void Open() override;
  void Close() override;
  void EnableMenuItems(ui::MenuBar& menus) override;
  void AppleAboutClipnest();
  void quit_Action();
  void new1_Action();
  void name1_Action();
  void delete_Action();
  void reallydelete_Action();
  void cancel_Action();
  void launchbox_DoubleClick();

 private:
  // Adds one row to launchbox per entry of the data folder (workItem), in position order.
  // Does not empty the list first.
  void listDataFolder();
  // Empties launchbox and lists the data folder (workItem) again.
  void refillList();
  // Refills launchbox when the data folder no longer holds what it shows (a repair keeps a
  // copy of the file beside it); the selection stays otherwise.
  void refillListIfChanged();
  // True, after emptying the list and telling the user, when the data folder is a symbolic
  // link: the commands then do nothing, as they would act on a folder elsewhere.
  bool refuseLinkedDataFolder();
  // Deletes a file entry (a link itself, never what it points to); a sub-folder stays. A file
  // that stays is told.
  void deleteEntry(const ui::FolderItem& entry) const;
  // " The folder (Put data files here!) cannot be written to." when that is so; else empty.
  QString folderReason() const;
  // Shows the confirmation panel with that caption; the list and the commands wait.
  void showPanel(const QString& caption, int mode);
  // Shows or hides the confirmation panel; while it shows, the list and the commands wait.
  void setPanelShown(bool shown);
  // The entry "Rename!" or "Delete!" asks about, kept in workItem; nil when no row is
  // selected (noSelectionMessage is told) or the entry changed (see selectedEntry).
  std::shared_ptr<ui::FolderItem> entryToConfirm(const char* noSelectionMessage);
  // The entry at the selected position of launchbox, when it still has the name the list
  // shows; otherwise nil, after telling the user and refilling the list (or, when the data
  // folder is gone, telling that and leaving the list as it is).
  std::shared_ptr<ui::FolderItem> selectedEntry();
  // Makes databaseFile a new database (currentDatabase) with the record table and record
  // one; empty on success, otherwise why not.
  QString createDatabase(const recordmodel::Stamp& stamp);
  // The names of launchbox's rows as the file system gives them, row by row: a name that
  // is not valid in the encoding of names is shown decoded, which need not give its bytes back.
  QList<QByteArray> listedNames_;
  // Ends "New!" and the double-click once currentDatabase was made or opened for
  // databaseFile (failure says why not): finds the next record number, closes the chooser
  // and shows the record window. On a failure, puts the members back as they were before,
  // removes the file at databaseFile when removeFailedFile (a new file made in part), and
  // tells failureMessage (%1 the file name, %2 the reason).
  void finishChoosing(const ChosenDatabase& before, QString failure,
                      const QString& failureMessage, bool removeFailedFile);

  shell::Application& app_;
  shell::AppGlobals& globals_;
};

// Registers Window1 as the chooser class of the application.
void install(shell::Application& app);

}  // namespace chooser
