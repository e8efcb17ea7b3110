// The record window on a database made for the test: a data folder with one database file
// holding record one and the records a test asks for, the clock held still, the file dialogs
// answered by the test, and helpers that act on the real controls as a user would.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "records/launch2.h"
#include "support/Fixture.h"
#include "support/Records.h"

namespace ui {
class EditField;
class ListBox;
}  // namespace ui

class RecordWindowTest : public AppTest {
 protected:
  void SetUp() override;

  // The database file: data folder, name Notes.rdb unless a test names another before
  // openWindow.
  QString dataPath(const QString& name) const;
  QString databasePath() const { return dataPath(databaseName); }
  // Creates the database file with record one, then the rows given as their bytes (with
  // record 1 the table's first row), sets the current-database members as the chooser leaves them
  // (nextRecordNumber: highest id + 1) and shows the record window.
  void openWindow(const std::vector<FileRow>& rows = {});
  // Records 2 .. last, each with the text "record N" and the keywords "keys N".
  static std::vector<FileRow> numberedRows(int last);

  // The rows of allpagestore in engine order, read through the database the program holds.
  std::vector<FileRow> rowsNow() const;
  // The first cells of a list's rows.
  static QStringList listed(const ui::ListBox& list);

  ui::EditField& field(const char* name) const;
  ui::ListBox& list(const char* name) const;
  bool isShown(const char* name) const;
  bool isEnabled(const char* name) const;
  QString caption(const char* name) const;
  // Clicks a push button; it must be visible and enabled.
  void click(const char* name);
  // Selects the row, as a click on it does, and double-clicks it; row -1 double-clicks
  // below the rows with the selection cleared.
  void doubleClickRow(const char* listName, int row);
  static void doubleClickRow(ui::ListBox& box, int row);
  void selectRow(const char* listName, int row);
  // Types the page and the keywords as a user would replace them.
  void setPage(const QString& text);
  // The page as the field reports it, with line feeds for CR LF.
  QString pageText() const;
  // The text of a record as the engine holds it.
  QString storedText(const std::string& id) const;

  // The open- and save-file dialogs answer with these paths ("" cancels).
  QString openDialogAnswer;
  QString saveDialogAnswer;
  QString saveDialogSuggestion;
  QDateTime clock{QDate(2024, 8, 1), QTime(2, 3, 4)};
  QString databaseName = "Notes.rdb";
  records::launch2* recordWindow = nullptr;
};
