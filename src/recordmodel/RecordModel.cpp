// Record operations on the open database.
#include "recordmodel/RecordModel.h"

#include <functional>

#include "recordmodel/Numbers.h"
#include "recordmodel/RecordTable.h"
#include "shell/AppGlobals.h"
#include "shell/Maker.h"
#include "ui/ListBox.h"
#include "ui/Services.h"

namespace records {

db::Database& database(shell::AppGlobals& globals) {
  if (!globals.currentDatabase) throw NilObjectException("no database is open");
  return *globals.currentDatabase;
}

namespace {

QString engineMessage(const db::Database& database) {
  return QStringLiteral("%1 (error %2)")
      .arg(QString::fromStdString(database.ErrorMessage()))
      .arg(database.ErrorCode());
}

// Makes a change and commits it. When the engine refuses the change or the commit (an error
// is set while they run), the transaction is rolled back and the user told `failure` with
// the engine's message.
bool commitChange(shell::AppGlobals& globals, const std::function<void()>& change,
                  const QString& failure) {
  db::Database& open = database(globals);
  const unsigned long errorsBefore = open.errorCount();
  change();
  if (open.errorCount() == errorsBefore) open.Commit();
  if (open.errorCount() == errorsBefore) return true;
  const QString reason = engineMessage(open);
  open.Rollback();
  ui::Message(failure + QLatin1Char(' ') + reason);
  return false;
}

QString notStored(const QString& id) {
  return QStringLiteral("Record %1 could not be stored!").arg(id);
}

// Fills newRecord with the row and inserts it, without committing.
void insertRow(shell::AppGlobals& globals, const RecordRow& row) {
  globals.newRecord = std::make_shared<db::DatabaseRecord>();
  globals.newRecord->Column(idColumn, row.id.toStdString());
  globals.newRecord->Column(textColumn, row.text.toStdString());
  globals.newRecord->Column(keywordsColumn, row.keywords.toStdString());
  globals.newRecord->Column(dateColumn, row.date.toStdString());
  database(globals).InsertRecord(tableName, *globals.newRecord);
}

// Selects record `number` into currentCursor and marks its row deleted, without committing.
void deleteRow(shell::AppGlobals& globals, int32_t number) {
  globals.sqlText = recordStatement(number);
  globals.currentCursor = database(globals).SQLSelect(globals.sqlText.toStdString());
  if (!globals.currentCursor) return;  // the error stays on the database
  globals.currentCursor->Edit();
  globals.currentCursor->DeleteRecord();
  globals.currentCursor->Update();
}

QString fieldName(db::DatabaseCursor& cursor, int index) {
  const auto field = cursor.IdxField(index);
  return field ? QString::fromStdString(field->Name()) : QString();
}

QString fieldText(db::DatabaseCursor& cursor, int index) {
  const auto field = cursor.IdxField(index);
  return field ? QString::fromStdString(field->StringValue()) : QString();
}

// The listing shared by the record number listing and by finding the next record number:
// header row, then the rows of currentCursor; eachRow runs for each row once its cells are in
// the list and the cursor has moved on (idText still holds that row's id).
void walkIntoList(shell::AppGlobals& globals, ui::ListBox& list,
                  const std::function<void()>& eachRow) {
  db::DatabaseCursor& cursor = *globals.currentCursor;
  const int fields = cursor.FieldCount();
  list.SetColumnCount(fields);
  list.AddRow(fieldName(cursor, 1));
  list.SetCellBold(list.LastIndex(), 0, true);
  for (int i = 2; i <= fields; ++i) {
    list.SetCell(list.LastIndex(), i - 1, fieldName(cursor, i));
    list.SetCellBold(list.LastIndex(), i - 1, true);
  }
  while (!cursor.eof()) {
    globals.idText = fieldText(cursor, 1);
    list.AddRow(globals.idText);
    for (int i = 2; i <= fields; ++i) {
      list.SetCell(list.LastIndex(), i - 1, fieldText(cursor, i));
      ui::Yield();
    }
    cursor.MoveNext();
    if (eachRow) eachRow();
    ui::Yield();
  }
  cursor.Close();
  database(globals).Commit();
}

}  // namespace

Stamp takeStamp(shell::AppGlobals& globals) {
  globals.timeStamp = ui::Date::Now();
  return Stamp(*globals.timeStamp);
}

bool insertRecord(shell::AppGlobals& globals, const RecordRow& row) {
  return commitChange(globals, [&] { insertRow(globals, row); }, notStored(row.id));
}

RecordFields readRecord(shell::AppGlobals& globals, int32_t number) {
  db::Database& open = database(globals);
  globals.sqlText = recordStatement(number);
  globals.currentCursor = open.SQLSelect(globals.sqlText.toStdString());
  if (!globals.currentCursor) {
    ui::Message(QStringLiteral("Record %1 could not be read! %2")
                    .arg(decimalText(number), engineMessage(open)));
    return {};
  }
  db::DatabaseCursor& cursor = *globals.currentCursor;
  const auto valueAfterTwoMoves = [&cursor](const char* column) {
    cursor.MoveNext();
    cursor.MoveNext();
    const auto field = cursor.Field(column);
    return field ? QString::fromStdString(field->StringValue()) : QString();
  };
  RecordFields fields;
  fields.id = valueAfterTwoMoves(idColumn);
  fields.text = valueAfterTwoMoves(textColumn);
  fields.keywords = valueAfterTwoMoves(keywordsColumn);
  cursor.Update();
  cursor.Close();
  open.Commit();
  return fields;
}

bool removeRecord(shell::AppGlobals& globals, int32_t number) {
  return commitChange(globals, [&] { deleteRow(globals, number); },
                      QStringLiteral("Record %1 could not be deleted!").arg(decimalText(number)));
}

void listCursor(shell::AppGlobals& globals, ui::ListBox& list) {
  list.DeleteAllRows();
  if (!globals.currentCursor) {
    ui::Message(QStringLiteral("The record numbers could not be listed! ") +
                engineMessage(database(globals)));
    return;
  }
  walkIntoList(globals, list, {});
}

void listRecordNumbers(shell::AppGlobals& globals, ui::ListBox& list) {
  globals.sqlText = QString::fromLatin1(allRecordNumbersStatement);
  globals.currentCursor = database(globals).SQLSelect(allRecordNumbersStatement);
  listCursor(globals, list);
}

bool findNextRecordNumber(shell::AppGlobals& globals, ui::ListBox& idlist1) {
  globals.nextRecordNumber = 0;
  globals.candidateNumber = 0;
  globals.sqlText = QString::fromLatin1(allRecordNumbersStatement);
  globals.currentCursor = database(globals).SQLSelect(allRecordNumbersStatement);
  idlist1.DeleteAllRows();
  if (!globals.currentCursor) return false;
  walkIntoList(globals, idlist1, [&globals] {
    globals.candidateNumber = truncated(numericValue(globals.idText) + 1);
    if (globals.nextRecordNumber < globals.candidateNumber)
      globals.nextRecordNumber = globals.candidateNumber;
    database(globals).Commit();
  });
  return true;
}

bool createRecordTable(shell::AppGlobals& globals) {
  db::Database& open = database(globals);
  open.SQLExecute(createTableStatement);
  return !open.Error();
}

bool writeRecordOne(shell::AppGlobals& globals, const Stamp& stamp) {
  return insertRecord(globals, {QStringLiteral("1"), QString::fromLatin1(welcomeText),
                                QString::fromLatin1(shell::makerWebSite), stamp.text()});
}

bool savePage(shell::AppGlobals& globals, const QString& page, const QString& keywords,
              const Stamp& stamp) {
  const auto record =
      singleRecord(page, globals.nextRecordNumber, keywords, stamp, StampWord::Saved);
  if (!record) return saveChain(globals, page, keywords, stamp);
  globals.pageText = record->pageText;
  if (!insertRecord(globals, record->row)) return false;
  ++globals.nextRecordNumber;
  return true;
}

bool saveChain(shell::AppGlobals& globals, const QString& page, const QString& keywords,
               const Stamp& stamp) {
  const std::vector<PageRecord> chain =
      splitPage(page, globals.nextRecordNumber, keywords, stamp);
  if (chain.empty()) {
    ui::Message(QStringLiteral(
        "The keywords are too long to be stored with this page! Please shorten them."));
    return false;
  }
  ui::Message(QStringLiteral("This page is too large it will now be split into several records!"));
  for (const PageRecord& segment : chain) {
    globals.pageText = segment.pageText;
    if (!insertRecord(globals, segment.row)) return false;
    ++globals.nextRecordNumber;
    ui::Yield();
  }
  return true;
}

bool updateRecord(shell::AppGlobals& globals, int32_t number, const QString& page,
                  const QString& keywords, const Stamp& stamp) {
  const auto record = singleRecord(page, number, keywords, stamp, StampWord::Updated);
  if (!record) return saveChain(globals, page, keywords, stamp);
  globals.pageText = record->pageText;
  const auto replaceRow = [&] {
    deleteRow(globals, number);
    if (globals.currentCursor) insertRow(globals, record->row);
  };
  return commitChange(globals, replaceRow, notStored(record->row.id));
}

}  // namespace records
