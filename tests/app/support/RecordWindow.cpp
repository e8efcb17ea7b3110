// The record window's test database and the user's actions on its controls.
#include "support/RecordWindow.h"

#include <QDir>
#include <QTest>

#include "records/Numbers.h"
#include "records/RecordModel.h"
#include "records/RecordTable.h"
#include "shell/AppGlobals.h"
#include "ui/Date.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"
#include "ui/PushButton.h"
#include "ui/StaticText.h"

void PrintTo(const StoredRow& row, std::ostream* out) {
  *out << "{" << row.id.toStdString() << ", \"" << row.text.left(60).toStdString() << "\", \""
       << row.keywords.toStdString() << "\", " << row.date.toStdString() << "}";
}

void RecordWindowTest::SetUp() {
  AppTest::SetUp();
  ui::Services& services = ui::services();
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

std::vector<StoredRow> RecordWindowTest::numberedRows(int last) {
  std::vector<StoredRow> rows;
  for (int n = 2; n <= last; ++n)
    rows.push_back({QString::number(n), QStringLiteral("record %1").arg(n),
                    QStringLiteral("keys %1").arg(n), QStringLiteral("1/1/24 1:00:00 AM")});
  return rows;
}

void RecordWindowTest::openWindow(const std::vector<StoredRow>& rows) {
  shell::AppGlobals& globals = app->globals();
  globals.databaseName = databaseName;
  globals.databaseFile = ui::FolderItem::forPath(databasePath());
  globals.currentDatabase = db::Database::Create(databasePath().toStdString());
  ASSERT_TRUE(globals.currentDatabase);
  ASSERT_TRUE(records::createRecordTable(globals));
  ASSERT_TRUE(records::writeRecordOne(globals, records::takeStamp(globals)));
  int32_t highest = 1;
  for (const StoredRow& row : rows) {
    ASSERT_TRUE(records::insertRecord(globals, {row.id, row.text, row.keywords, row.date}));
    highest = std::max(highest, records::truncated(records::numericValue(row.id)));
  }
  globals.nextRecordNumber = highest + 1;
  recordWindow = qobject_cast<records::launch2*>(&app->sharedLaunch2());
  ASSERT_NE(recordWindow, nullptr);
}

namespace {

std::vector<StoredRow> rowsOf(db::Database& database) {
  std::vector<StoredRow> rows;
  auto cursor = database.SQLSelect("Select * from allpagestore");
  if (!cursor) return rows;
  const auto text = [&cursor](const char* name) {
    return QString::fromStdString(cursor->Field(name)->StringValue());
  };
  for (; !cursor->eof(); cursor->MoveNext())
    rows.push_back({text("id"), text("TEXT"), text("URL"), text("DATE")});
  cursor->Close();
  return rows;
}

}  // namespace

std::vector<StoredRow> RecordWindowTest::storedRows() const {
  return rowsOf(*app->globals().currentDatabase);
}

std::vector<StoredRow> RecordWindowTest::rowsInFile(const QString& path) {
  auto database = db::Database::Open(path.toStdString());
  if (!database) return {};
  return rowsOf(*database);
}

QString RecordWindowTest::storedText(const QString& id) const {
  for (const StoredRow& row : storedRows())
    if (row.id == id) return row.text;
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
  QWidget& control = recordWindow->control<QWidget>(name);
  if (auto* button = qobject_cast<ui::PushButton*>(&control)) return button->Caption();
  if (auto* text = qobject_cast<ui::StaticText*>(&control)) return text->Caption();
  return {};
}

void RecordWindowTest::click(const char* name) {
  auto& button = recordWindow->control<ui::PushButton>(name);
  ASSERT_TRUE(button.isVisible() && button.isEnabled()) << name;
  QTest::mouseClick(&button, Qt::LeftButton);
}

namespace {

// A point inside the row near its left edge: a narrow list shows only the start of its column.
QPoint pointOn(ui::ListBox& box, QTreeWidgetItem& item) {
  box.scrollToItem(&item);
  const QRect row = box.visualItemRect(&item);
  return {row.left() + 3, row.center().y()};
}

}  // namespace

void RecordWindowTest::selectRow(const char* listName, int row) {
  ui::ListBox& box = list(listName);
  ASSERT_TRUE(box.isVisible() && box.isEnabled()) << listName;
  QTreeWidgetItem* item = box.topLevelItem(row);
  ASSERT_NE(item, nullptr) << listName << " row " << row;
  QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, pointOn(box, *item));
}

void RecordWindowTest::doubleClickRow(const char* listName, int row) {
  ui::ListBox& box = list(listName);
  ASSERT_TRUE(box.isVisible() && box.isEnabled()) << listName;
  if (row < 0) {
    box.SetListIndex(-1);
    const QPoint below(5, box.viewport()->height() - 3);
    ASSERT_EQ(box.itemAt(below), nullptr) << listName << " has no room below its rows";
    QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, below);
    return;
  }
  QTreeWidgetItem* item = box.topLevelItem(row);
  ASSERT_NE(item, nullptr) << listName << " row " << row;
  QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, pointOn(box, *item));
}

void RecordWindowTest::setPage(const QString& text) { field("page").SetText(text); }

QString RecordWindowTest::pageText() const {
  return field("page").Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
