// The record window's test database and the user's actions on its controls.
#include "support/RecordWindow.h"

#include <QDir>
#include <QTest>

#include "recordmodel/Numbers.h"
#include "recordmodel/RecordModel.h"
#include "recordmodel/RecordTable.h"
#include "shell/AppGlobals.h"
#include "shell/Maker.h"
#include "shell/TimeStamp.h"
#include "support/Layout.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"
#include "ui/PushButton.h"
#include "ui/StaticText.h"

// Builds a database as the chooser would leave it, opens the record window on it and acts on the
// window's controls. openWindow() has to come before the helpers that reach a control by name,
// since they go through recordWindow, which is null until then. A test can check both sides of an
// action: what the controls show, by pageText() and listed(), and what the engine holds, by
// rowsNow() and storedText().
void RecordWindowTest::SetUp() {
  AppTest::SetUp();
  ui::Services& services = ui::services();
  // The lambdas read the members when they are called, so a test may change the clock or a
  // dialog's answer between two actions.
  services.now = [this] { return clock; };
  services.openFileDialog = [this](const ui::FileType&) { return openDialogAnswer; };
  services.saveFileDialog = [this](const ui::FileType&, const QString& suggested) {
    saveDialogSuggestion = suggested;
    return saveDialogAnswer;
  };
  ASSERT_TRUE(QDir().mkpath(programPath("Put data files here!")));
}

QString RecordWindowTest::dataPath(const QString& name) const {
  return QDir(programPath("Put data files here!")).filePath(name);
}

std::vector<FileRow> RecordWindowTest::numberedRows(int last) {
  std::vector<FileRow> rows;
  // Starts at 2 because openWindow() writes record one itself. A last of 3 gives the ids "2" and
  // "3"; a last below 2 gives no rows.
  for (int n = 2; n <= last; ++n)
    rows.push_back({std::to_string(n), "record " + std::to_string(n), "keys " + std::to_string(n),
                    "1/1/24 1:00:00 AM"});
  return rows;
}

void RecordWindowTest::openWindow(const std::vector<FileRow>& rows) {
  shell::AppGlobals& globals = app->globals();
  globals.databaseName = databaseName;
  globals.databaseFile = ui::FolderItem::forPath(databasePath());
  globals.currentDatabase = db::Database::Create(databasePath().toStdString());
  ASSERT_TRUE(globals.currentDatabase);
  ASSERT_TRUE(recordmodel::createRecordTable(globals));
  ASSERT_TRUE(recordmodel::writeRecordOne(globals, shell::takeStamp(globals), shell::makerWebSite));
  int32_t highest = 1;
  for (const FileRow& row : rows) {
    db::DatabaseRecord record;  // the bytes as given, valid UTF-8 or not
    record.Column(recordmodel::idColumn, row.id);
    record.Column(recordmodel::textColumn, row.text);
    record.Column(recordmodel::keywordsColumn, row.keywords);
    record.Column(recordmodel::dateColumn, row.date);
    globals.currentDatabase->InsertRecord(recordmodel::tableName, record);
    globals.currentDatabase->Commit();
    ASSERT_FALSE(globals.currentDatabase->Error()) << globals.currentDatabase->ErrorMessage();
    highest = std::max(highest, recordmodel::truncated(recordmodel::numericValue(QString::fromStdString(row.id))));
  }
  globals.nextRecordNumber = highest + 1;
  recordWindow = qobject_cast<records::launch2*>(&app->sharedLaunch2());
  ASSERT_NE(recordWindow, nullptr);
}

// Needs the database the globals hold, so it works from openWindow() until that database is let
// go.
std::vector<FileRow> RecordWindowTest::rowsNow() const {
  return fileRows(*app->globals().currentDatabase);
}

// Takes the first row with this id. An unknown id and a record with an empty text both give an
// empty string.
QString RecordWindowTest::storedText(const std::string& id) const {
  for (const FileRow& row : rowsNow())
    if (row.id == id) return QString::fromStdString(row.text);
  return {};
}

QStringList RecordWindowTest::listed(const ui::ListBox& list) {
  QStringList texts;
  for (int row = 0; row < list.ListCount(); ++row) texts << list.Cell(row, 0);
  return texts;
}

ui::EditField& RecordWindowTest::field(const char* name) const {
  return recordWindow->control<ui::EditField>(name);
}

ui::ListBox& RecordWindowTest::list(const char* name) const {
  return recordWindow->control<ui::ListBox>(name);
}

bool RecordWindowTest::isShown(const char* name) const {
  return recordWindow->control<QWidget>(name).isVisible();
}

bool RecordWindowTest::isEnabled(const char* name) const {
  return recordWindow->control<QWidget>(name).isEnabled();
}

QString RecordWindowTest::caption(const char* name) const {
  return captionOf(recordWindow->control<QWidget>(name));
}

void RecordWindowTest::click(const char* name) {
  auto& button = recordWindow->control<ui::PushButton>(name);
  // A user could not click a hidden or disabled button, so the test fails here instead of sending
  // the event anyway.
  ASSERT_TRUE(button.isVisible() && button.isEnabled()) << name;
  QTest::mouseClick(&button, Qt::LeftButton);
}

namespace {

// A point inside the row near its left edge: a narrow list shows only the start of its column.
QPoint pointOn(ui::ListBox& box, int row) {
  // In a list 100 wide whose row runs from 0 to 400, the centre would be at 200, outside the
  // visible part; 3 from the left edge stays inside.
  const QRect shown = box.RowRect(row);
  return {shown.left() + 3, shown.center().y()};
}

}  // namespace

void RecordWindowTest::selectRow(const char* listName, int row) {
  ui::ListBox& box = list(listName);
  ASSERT_TRUE(box.isVisible() && box.isEnabled()) << listName;
  ASSERT_TRUE(row >= 0 && row < box.ListCount()) << listName << " row " << row;
  QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, pointOn(box, row));
}

void RecordWindowTest::doubleClickRow(const char* listName, int row) {
  doubleClickRow(list(listName), row);
}

void RecordWindowTest::doubleClickRow(ui::ListBox& box, int row) {
  const std::string name = box.objectName().toStdString();
  ASSERT_TRUE(box.isVisible() && box.isEnabled()) << name;
  if (row < 0) {
    // The selection is cleared first, so what the double click does cannot come from a row
    // selected earlier.
    box.SetListIndex(-1);
    const QPoint below(5, box.viewport()->height() - 3);
    // Confirms that the point, 3 above the lower edge, hits no row. A list filled to the bottom
    // fails here instead of having its last row double-clicked.
    ASSERT_EQ(box.RowAt(below), -1) << name << " has no room below its rows";
    QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, below);
    return;
  }
  ASSERT_TRUE(row >= 0 && row < box.ListCount()) << name << " row " << row;
  QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, pointOn(box, row));
}

void RecordWindowTest::setPage(const QString& text) { field("page").SetText(text); }

QString RecordWindowTest::pageText() const {
  // Only CR LF pairs are replaced; a CR standing alone stays and shows up in a comparison.
  return field("page").Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
