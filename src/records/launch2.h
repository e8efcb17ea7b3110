// The record window, where the user works on the open database: the page field `page`, its
// keywords `urlfield`, its number `idfield`, the record number list `idlist2`, the search list
// `idlist` with its panel, and one handler per button, list event and menu item.
//
// States of the lower part of the window (the page area, the panel and the record buttons):
// the opening state (set by Open), the editing state (a record or file loaded, a panel
// cancelled), the delete confirmation state (confirmMode 0) and the search state
// (confirmMode 1). Every handler keeps shared state only in AppGlobals.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "recordmodel/RecordModel.h"
#include "ui/Window.h"

namespace shell {
struct AppGlobals;
class Application;
}  // namespace shell

namespace ui {
class EditField;
class ListBox;
class PushButton;
class StaticText;
}  // namespace ui

namespace records {

class launch2 : public ui::Window {
  Q_OBJECT

 public:
  explicit launch2(shell::Application& app);

  void Open() override;
  void Close() override;
  void EnableMenuItems(ui::MenuBar& menus) override;

  // Menu handlers.
  void FileQuit();
  void EditSelectAll();
  void AppleAboutClipnest();

  // Saving and updating (the page as a new record, or written back under its number).
  void savrec_Action();
  void updaterecord_Action();
  // Appending a stored record or a text file to the page.
  void appendrec_Action();
  void append_Action();
  // Deleting, searching and the shared confirmation panel.
  void delrec_Action();
  void searchtext_Action();
  void reallydelete_Action();
  void cancel_Action();
  // Browsing.
  void idlist2_DoubleClick();
  void idlist2_Change();
  void idlist_DoubleClick();
  // Files and switching database.
  void export_Action();
  void backup_Action();
  void launch_Action();
  void newdb_Action();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  ui::EditField& field(const char* name) const;
  ui::ListBox& list(const char* name) const;
  ui::PushButton& button(const char* name) const;
  ui::StaticText& label(const char* name) const;
  void showControl(const char* name, bool visible) const;
  void enableControl(const char* name, bool enabled) const;
  void setPanelCaption(const QString& caption) const;

  // The states the handlers put the window into.
  void enterEditingState() const;
  void enterDeleteConfirmationState() const;
  void enterSearchState() const;

  // Back from the search state to the page: puts back the keywords "Search Text!" took.
  void giveKeywordsBack();
  // Tells why a record could not be read (if so), then puts its id, TEXT and URL into
  // idfield, page and urlfield.
  void showRecord(const recordmodel::Result<recordmodel::RecordFields>& record) const;
  // Stores a planned page as "Save Record!" and "Update Record!" do: a refused plan is told, a
  // chain is announced before it is stored, and a failure to store is told. True when stored.
  bool storePlanned(const recordmodel::Result<recordmodel::PagePlan>& plan);
  // Opens the record of that number as the two lists do: shown, pageText holding its text,
  // the editing state, the focus on the page.
  void openRecord(int32_t number);
  // Lists every record number into idlist2 (bold "id" row first), in engine order; a list
  // that could not be read completely is left empty and told.
  void listRecordNumbers();
  // The numbers the chooser has just listed, when it hands them over; else a new listing.
  recordmodel::Result<recordmodel::RecordListing> takeNumbersJustListed();
  // The search of "Continue!" in the search state.
  void searchRecords();
  // The delete of "Continue!" in the delete confirmation state.
  void deleteRecord();
  // Adds text to the end of the page when the page stays within its limit.
  void appendToPage(const QString& text);
  // Lets the user choose a text file (kept in workItem) and reads all of it; nothing when the
  // user cancels or the file cannot be read (then a message says so).
  std::optional<QString> chooseTextFile();
  // A numeric value as decimal text: 12 is "12", 12.5 is "12.5".
  static QString numberText(double value);
  // Copies the database file into the data folder under the backup name and tells the user
  // whether it was copied; nothing is copied when the commit before it failed.
  void backUpDatabase(const recordmodel::Outcome& committed);

  shell::Application& app_;
  shell::AppGlobals& globals_;
  bool placed_ = false;            // centred on the screen when first shown
  bool sortedAscending_ = false;  // idlist2 was last sorted by a click on its heading
  // The keywords "Search Text!" took from urlfield for the search words, which "Cancel!"
  // gives back; none once a record, a file or a delete has changed them.
  std::optional<QString> keywordsBeforeSearch_;
};

// Registers launch2 as the record window class of the application.
void install(shell::Application& app);

}  // namespace records
