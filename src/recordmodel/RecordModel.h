// The record operations on the open database (RecordState::currentDatabase) that the chooser,
// the record window and the command-line tool share: inserting, reading and removing records,
// the record number listing, finding the next record number, record one, storing a page as
// one record or as a chain of segments, and reading every record.
//
// The contract, for every operation:
// - It shows nothing and touches no window. It returns its outcome: done, or the reason in
//   words the user can read (Outcome.h); a read returns what it read with the outcome. The
//   caller decides what the user is told; the windows show each reason as one message.
// - Every change is committed at once. A change or commit the engine refuses is rolled back;
//   the outcome names the record and gives the engine's reason ("… (error 102)").
// - Every scan checks for an error when it ends: a scan cut short by a read error gives no part
//   of what it read, only the reason, so no partial list passes for a whole one and no number
//   is computed from part of the table.
// - The commits made only to finish a read report their failure too: the read's value is then
//   whole, and the outcome tells that the commit failed.
// - It keeps the RecordState members the commands rely on (sqlText, currentCursor, newRecord,
//   idText, candidateNumber, nextRecordNumber, pageText) as each operation says.
// - Long loops yield once per pass through the engine's periodic-task hook (db::runPeriodicTask),
//   which the program points at its Yield.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "recordmodel/Outcome.h"
#include "recordmodel/RecordState.h"
#include "recordmodel/Segments.h"
#include "recordmodel/Stamp.h"
#include "recordmodel/StoredText.h"

namespace recordmodel {

// An operation that needs the open database found RecordState::currentDatabase nil.
class NilObjectException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The open database, RecordState::currentDatabase; throws NilObjectException when it is nil.
db::Database& database(RecordState& state);

// Insert a record: newRecord is made anew, its columns set in the order id, TEXT, URL, DATE,
// inserted into allpagestore and committed.
Outcome insertRecord(RecordState& state, const RecordRow& row);

// Remove a record: select it, Edit, DeleteRecord, Update, commit. Nothing changes (and the
// outcome is done) when no record has the number.
Outcome removeRecord(RecordState& state, int32_t number);

struct RecordFields {
  QString id;
  QString text;
  QString keywords;
};

// Read a record: sqlText becomes the record's SELECT and currentCursor its cursor; the cursor
// moves to the next row twice before each of "id", "TEXT" and "URL" is read (on a one-row
// result the first move passes the end and the second starts the scan again on the same
// row); then the cursor is updated and closed, and the database committed. All three fields
// are empty when no record has the number, and when the record could not be read (the
// outcome says why). When only the commit after the read failed, the fields are the record's.
Result<RecordFields> readRecord(RecordState& state, int32_t number);

// A listing of cursor rows, handed over whole: the field names (the list's bold header row,
// an ordinary, selectable row) and the rows' texts in the engine's order. The texts are kept
// as their UTF-8 bytes end to end, so that a listing of hundreds of thousands of rows takes a
// few bytes a row and no object a cell.
struct RecordListing {
  QStringList fieldNames;
  std::string text;             // every cell's bytes, row after row, one text per field
  std::vector<uint32_t> ends;   // where each cell's bytes end in `text` (less than 4 GB)

  int rowCount() const { return fieldNames.isEmpty() ? 0 : int(ends.size() / size_t(fieldNames.size())); }
  std::string_view cellBytes(int row, int column) const {
    const size_t index = size_t(row) * size_t(fieldNames.size()) + size_t(column);
    const size_t start = index == 0 ? 0 : ends[index - 1];
    return std::string_view(text).substr(start, ends[index] - start);
  }
  QString cell(int row, int column) const {
    return storedText(cellBytes(row, column));
  }
};

// The record number listing from currentCursor, the cursor of sqlText: the field names, then
// one row per cursor row, idText holding its first field; the rows are read by the engine's
// parallel scan (Database::ScanRows), in the cursor's order, and it yields as they come in;
// closes the cursor and commits. Empty, with the reason, when the cursor is nil (a SELECT that
// failed) or the scan was cut short; whole, with the reason, when only the commit failed.
Result<RecordListing> listCursor(RecordState& state);
// sqlText becomes "Select id from allpagestore where id >0", currentCursor its result, and the
// listing is listCursor's.
Result<RecordListing> listRecordNumbers(RecordState& state);

// Finding the next record number: nextRecordNumber and candidateNumber start at 0; every id
// of "Select id from allpagestore where id >0" is walked as the listing does, committing
// once at the end (a commit after each row, as the steps make it, would write nothing more); nextRecordNumber ends at the highest id + 1 (0 for an empty table) and the
// cursor is closed. The listing is that of the ids. When the SELECT fails (no record table),
// the scan is cut short or a commit fails, the listing is empty, nextRecordNumber is as it was
// before the call and the outcome says why.
Result<RecordListing> findNextRecordNumber(RecordState& state);

// Creates the record table in currentDatabase; the reason is the engine's when it refuses.
Outcome createRecordTable(RecordState& state);
// Record one: id "1", the welcome text, the maker's web-site address and the stamp text.
Outcome writeRecordOne(RecordState& state, const Stamp& stamp, const QString& makerWebSite);

// What storing a page will write, decided before anything is written: one record, a chain of
// segments, or (an update that fits one record) the one row that replaces a record's row.
struct PagePlan {
  std::vector<PageRecord> records;  // in the order they are stored
  bool chain = false;               // a page split into segments under new numbers
  int32_t replaces = 0;             // the record whose row is replaced; 0 for new records
};

// Saving a page (as the page field gives it, carriage returns included) under new numbers from
// nextRecordNumber on: one record ending in the "SAVED:" stamp line, or, when the page needs
// splitting (more than 7,500 characters, or too many bytes for one row), a chain of segments.
// Refused, with the reason, when the keywords leave no room for the page in a row.
Result<PagePlan> planSave(const RecordState& state, const QString& page, const QString& keywords,
                          const Stamp& stamp);
// Updating record `number` with a page: when it fits one record, the one row ending in the
// "UPDATED:" stamp line that replaces the record's row under the same number; otherwise the
// page is saved as a new chain (as planSave) and the record stays as it was.
Result<PagePlan> planUpdate(const RecordState& state, int32_t number, const QString& page,
                            const QString& keywords, const Stamp& stamp);
// Stores a plan made just before (nothing may change nextRecordNumber in between). New
// records are inserted in order, each committed on its own and followed by a yield;
// nextRecordNumber grows by one per record stored; a refused one ends the store, and the
// records stored before it stay. A replacement removes the old row and inserts the new one in
// one commit (a refusal leaves the old row in place). pageText ends holding the page text of
// the last record tried.
Outcome storePage(RecordState& state, const PagePlan& plan);

// Stores a plan of new records made just before (planSave's) in one commit: every record of
// the page or none. nextRecordNumber grows by the number of records stored; when the engine
// refuses one, the transaction is rolled back, nothing of the page stays, and nextRecordNumber
// is as it was. (The command-line tool's import stores each file so; Save Record! commits
// each segment on its own, as storePage does.)
Outcome storeWholePage(RecordState& state, const PagePlan& plan);

// planSave, then storePage; the split is not told (the windows tell it between the two).
Outcome savePage(RecordState& state, const QString& page, const QString& keywords,
                 const Stamp& stamp);
// planUpdate, then storePage.
Outcome updateRecord(RecordState& state, int32_t number, const QString& page,
                     const QString& keywords, const Stamp& stamp);

// Updates and closes currentCursor (when there is one), then commits currentDatabase (when
// there is one): what a command does to finish its reads. The outcome tells a commit that
// failed (the engine's own message stays on the database).
Outcome putCursorAway(RecordState& state);

// Every row of allpagestore with its four columns, in the order in which the rows were
// written; empty, with the reason, when the table cannot be read completely.
Result<std::vector<RecordRow>> readAllRecords(RecordState& state);

}  // namespace recordmodel
