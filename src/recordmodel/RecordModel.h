// The record operations on the open database (AppGlobals::currentDatabase) that the chooser
// and the record window share: inserting, reading and removing records, the record number
// listing, finding the next record number, record one, and storing a page as one record or
// as a chain of segments. They keep the AppGlobals members the commands rely on (sqlText,
// currentCursor, newRecord, idText, candidateNumber, nextRecordNumber, pageText).
//
// Every change is committed at once. A change the engine refuses is rolled back and told to
// the user with the engine's message ("Message"), and the operation returns false, so the
// caller can keep what is on screen.
#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>

#include "recordmodel/Segments.h"
#include "recordmodel/Stamp.h"

namespace db {
class Database;
}
namespace shell {
struct AppGlobals;
}
namespace ui {
class ListBox;
}

namespace records {

// An operation that needs the open database found AppGlobals::currentDatabase nil.
class NilObjectException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The open database, AppGlobals::currentDatabase; throws NilObjectException when it is nil.
db::Database& database(shell::AppGlobals& globals);

// Sets timeStamp to a new Date ("now") and returns its stamp: the one moment of a command.
Stamp takeStamp(shell::AppGlobals& globals);

// Insert a record: newRecord is made anew, its columns set in the order id, TEXT, URL, DATE,
// inserted into allpagestore and committed.
bool insertRecord(shell::AppGlobals& globals, const RecordRow& row);

struct RecordFields {
  QString id;
  QString text;
  QString keywords;
};

// Read a record: sqlText becomes the record's SELECT and currentCursor its cursor; the cursor
// moves to the next row twice before each of "id", "TEXT" and "URL" is read (on a one-row
// result the first move passes the end and the second starts the scan again on the same
// row); then the cursor is updated and closed, and the database committed. All three are
// empty when no record has the number (or the table cannot be read, which is told).
RecordFields readRecord(shell::AppGlobals& globals, int32_t number);

// Remove a record: select it, Edit, DeleteRecord, Update, commit. Nothing changes when no
// record has the number.
bool removeRecord(shell::AppGlobals& globals, int32_t number);

// The record number listing from currentCursor into list: all rows removed, one column per
// field, a bold header row of the field names (an ordinary, selectable row), then one row per
// cursor row in the engine's order, idText holding its first field; yields after each further
// cell and after each row; closes the cursor and commits. A nil cursor (a SELECT that failed)
// leaves the list empty and tells the engine's message.
void listCursor(shell::AppGlobals& globals, ui::ListBox& list);
// sqlText becomes "Select id from allpagestore where id >0", currentCursor its result, and
// list is filled by listCursor.
void listRecordNumbers(shell::AppGlobals& globals, ui::ListBox& list);

// Finding the next record number: nextRecordNumber and candidateNumber start at 0; every id
// of "Select id from allpagestore where id >0" is walked into idlist1 as the listing does,
// committing after each row; nextRecordNumber ends at the highest id + 1 (0 for an empty
// table) and the cursor is closed. False when the SELECT fails (no record table): the
// engine's error stays on currentDatabase for the caller, and nothing is told.
bool findNextRecordNumber(shell::AppGlobals& globals, ui::ListBox& idlist1);

// Creates the record table in currentDatabase; false (nothing told) when the engine refuses.
bool createRecordTable(shell::AppGlobals& globals);
// Record one: id "1", the welcome text, the maker's web-site address and the stamp text.
bool writeRecordOne(shell::AppGlobals& globals, const Stamp& stamp);

// Saves a page (as the page field gives it, carriage returns included) under new numbers
// from nextRecordNumber on: one record ending in the "SAVED:" stamp line, or, when the page
// needs splitting (more than 7,500 characters, or too many bytes for one row), a chain of
// segments (saveChain). nextRecordNumber grows by one per record stored; pageText ends
// holding the stored page text of the last record written. False when nothing or not all
// could be stored; segments written before a refused one stay.
bool savePage(shell::AppGlobals& globals, const QString& page, const QString& keywords,
              const Stamp& stamp);
// Saves a page as a chain of segments from nextRecordNumber on, each committed on its own
// and followed by a Yield, after the message "This page is too large it will now be split
// into several records!". Keywords too long to leave room for the page in a row are refused
// with a message before anything is written or shown.
bool saveChain(shell::AppGlobals& globals, const QString& page, const QString& keywords,
               const Stamp& stamp);
// Updates record `number` with a page: when it fits one record, the old row is removed and
// the page, ending in the "UPDATED:" stamp line, inserted under the same number, both in one
// commit (a refusal leaves the old row in place); otherwise the page is saved as a new chain
// (saveChain) and the record stays as it was. pageText as for savePage.
bool updateRecord(shell::AppGlobals& globals, int32_t number, const QString& page,
                  const QString& keywords, const Stamp& stamp);

}  // namespace records
