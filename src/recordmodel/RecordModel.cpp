// Record operations on the open database.
#include "recordmodel/RecordModel.h"

#include <functional>

#include "db/ErrorWatch.h"
#include "db/PeriodicTask.h"
#include "recordmodel/EngineReason.h"
#include "recordmodel/Numbers.h"
#include "recordmodel/RecordTable.h"

namespace recordmodel {

// Turns each record operation into engine calls on the one open database and leaves the working
// values in the RecordState passed in. Changes to rows pass through commitChange, which commits or
// rolls back; the record number listings pass through walkCursor, which scans, closes the cursor
// and commits. Pages take two steps: planSave or planUpdate works out the rows without touching
// the state, then storePage or storeWholePage writes them. Failures are noticed by an ErrorWatch
// made just before the calls it covers, or by the cursor's own error.
db::Database& database(RecordState& state) {
  if (!state.currentDatabase) throw NilObjectException("no database is open");
  return *state.currentDatabase;
}

namespace {

void yield() { db::runPeriodicTask(); }

// Makes a change and commits it. When the engine refuses the change or the commit (an error
// is set while they run), the transaction is rolled back and the outcome is `failure` with the
// engine's reason.
Outcome commitChange(RecordState& state, const std::function<void()>& change,
                     const QString& failure) {
  db::Database& open = database(state);
  // Made before the change runs and asked twice: first to skip the commit after a failed change,
  // then to catch a failure of either step.
  const db::ErrorWatch watch(open);
  change();
  if (!watch.errorAdded()) open.Commit();
  if (!watch.errorAdded()) return {};
  // Taken before the rollback, so the reason describes the refusal and not anything the rollback
  // itself may leave on the database.
  const QString reason = engineReason(open);
  open.Rollback();
  return Outcome::failure(failure + QLatin1Char(' ') + reason);
}

QString notStored(const QString& id) {
  return QStringLiteral("Record %1 could not be stored!").arg(id);
}

// A read whose finishing commit failed.
Outcome unfinishedRead(const db::Database& open) {
  return Outcome::failure(QStringLiteral("Clipnest could not finish reading the database! %1 "
                                         "Nothing stored was changed.")
                              .arg(engineReason(open)));
}

// Fills newRecord with the row and inserts it, without committing.
void insertRow(RecordState& state, const RecordRow& row) {
  // A fresh object, so no column value of the previously inserted record can remain. A refused
  // insert is not reported from here; the error stays on the database for the caller's watch.
  state.newRecord = std::make_shared<db::DatabaseRecord>();
  state.newRecord->Column(idColumn, row.id.toStdString());
  state.newRecord->Column(textColumn, row.text.toStdString());
  state.newRecord->Column(keywordsColumn, row.keywords.toStdString());
  state.newRecord->Column(dateColumn, row.date.toStdString());
  database(state).InsertRecord(tableName, *state.newRecord);
}

// Selects record `number` into currentCursor and marks its row deleted, without committing.
void deleteRow(RecordState& state, int32_t number) {
  state.sqlText = recordStatement(number);
  state.currentCursor = database(state).SQLSelect(state.sqlText.toStdString());
  if (!state.currentCursor) return;  // the error stays on the database
  state.currentCursor->Edit();
  state.currentCursor->DeleteRecord();
  state.currentCursor->Update();
}

QString fieldName(db::DatabaseCursor& cursor, int index) {
  const auto field = cursor.IdxField(index);
  return field ? QString::fromStdString(field->Name()) : QString();
}

QString fieldText(db::DatabaseCursor& cursor, int index) {
  const auto field = cursor.IdxField(index);
  return field ? storedText(field->StringValue()) : QString();
}

// How a walk over a cursor ended.
enum class Walk {
  Whole,
  CutShort,      // an operation of the cursor failed: the listing is not whole
  CommitFailed,  // the listing is whole; a commit made while or after walking failed
};

// The texts of the rows of one part of a listing's scan, as a listing keeps them.
class ListingPart final : public db::ScanPart {
 public:
  explicit ListingPart(int fields) : fields_(fields) {}
  // Appends the cells without separators and notes the running length after each one. Two
  // one-field rows "7" and "12" give the text "712" and the ends 1 and 3.
  void Add(const db::ScannedRow& row) override {
    for (int i = 1; i <= fields_; ++i) {
      text.append(row.Field(i));
      ends.push_back(uint32_t(text.size()));
    }
  }
  std::string text;
  // Offsets into this part's own text, starting from 0; walkCursor shifts them when it joins the
  // parts.
  std::vector<uint32_t> ends;

 private:
  int fields_;
};

// The listing shared by the record number listing and by finding the next record number: the
// rows of state.sqlText, whose cursor currentCursor is, read by the engine's parallel scan in
// the order the cursor walks them; idText ends holding the last row's first field, as after a
// walk that takes each row's first field in turn. The cursor is closed and the database
// committed. A walk cut short leaves its error on the database (the scan) or the cursor.
Walk walkCursor(RecordState& state, RecordListing& listing) {
  db::Database& open = database(state);
  db::DatabaseCursor& cursor = *state.currentCursor;
  const int fields = cursor.FieldCount();
  // The names go in first because RecordListing divides the number of ends by the number of names
  // to count its rows.
  for (int i = 1; i <= fields; ++i) listing.fieldNames << fieldName(cursor, i);
  // The scan is given the statement text, not the cursor, which supplies only the field count and
  // names here. sqlText and currentCursor must therefore belong to the same SELECT.
  const bool whole = open.ScanRows(
      state.sqlText.toStdString(), [fields] { return std::make_unique<ListingPart>(fields); },
      [&listing](db::ScanPart& scanned) {
        // The cast holds because the factory passed above makes nothing but ListingPart objects.
        const auto& part = static_cast<ListingPart&>(scanned);
        const auto before = uint32_t(listing.text.size());
        listing.text.append(part.text);
        // Shifts the part's offsets by the bytes already collected: with 5 bytes in the listing,
        // the part ends 1 and 3 become 6 and 8.
        for (uint32_t end : part.ends) listing.ends.push_back(before + end);
        yield();
      });
  // Rows count from 0, so three rows give cell(2, 0). With no rows idText keeps its earlier value.
  if (listing.rowCount() > 0) state.idText = listing.cell(listing.rowCount() - 1, 0);
  // Starts after the scan, whose own failure is told by whole. Asked after Close, an error means
  // the walk was cut short; asked again after Commit, it means the commit failed. A walk cut short
  // returns before the commit.
  const db::ErrorWatch closing(open);
  cursor.Close();
  if (!whole || closing.errorAdded()) return Walk::CutShort;
  open.Commit();
  return closing.errorAdded() ? Walk::CommitFailed : Walk::Whole;
}

// Why a walk was cut short.
QString cutShortReason(RecordState& state) {
  // The cursor's own error comes first; without one, the reason is on the database, where the scan
  // leaves it.
  return state.currentCursor->Error() ? engineReason(*state.currentCursor) : engineReason(database(state));
}

}  // namespace

Outcome insertRecord(RecordState& state, const RecordRow& row) {
  return commitChange(state, [&] { insertRow(state, row); }, notStored(row.id));
}

Result<RecordFields> readRecord(RecordState& state, int32_t number) {
  db::Database& open = database(state);
  state.sqlText = recordStatement(number);
  state.currentCursor = open.SQLSelect(state.sqlText.toStdString());
  const auto cannotRead = [&](const QString& reason) {
    return Outcome::failure(
        QStringLiteral("Record %1 could not be read! %2").arg(decimalText(number), reason));
  };
  if (!state.currentCursor) return {{}, cannotRead(engineReason(open))};
  db::DatabaseCursor& cursor = *state.currentCursor;
  const auto valueAfterTwoMoves = [&cursor](const char* column) {
    cursor.MoveNext();
    cursor.MoveNext();
    const auto field = cursor.Field(column);
    return field ? storedText(field->StringValue()) : QString();
  };
  RecordFields fields;
  fields.id = valueAfterTwoMoves(idColumn);
  fields.text = valueAfterTwoMoves(textColumn);
  fields.keywords = valueAfterTwoMoves(keywordsColumn);
  cursor.Update();
  cursor.Close();
  if (cursor.Error()) return {{}, cannotRead(engineReason(cursor))};  // the moves met an error
  const db::ErrorWatch commit(open);
  open.Commit();
  if (commit.errorAdded()) return {fields, unfinishedRead(open)};
  return {fields, {}};
}

Outcome removeRecord(RecordState& state, int32_t number) {
  return commitChange(state, [&] { deleteRow(state, number); },
                      QStringLiteral("Record %1 could not be deleted!").arg(decimalText(number)));
}

Result<RecordListing> listCursor(RecordState& state) {
  db::Database& open = database(state);
  // Must come before walkCursor, which uses the cursor without testing it.
  if (!state.currentCursor)
    return {{}, Outcome::failure(QStringLiteral("The record numbers could not be listed! ") +
                                 engineReason(open))};
  RecordListing listing;
  switch (walkCursor(state, listing)) {
    case Walk::Whole:
      break;
    case Walk::CutShort:
      return {{}, Outcome::failure(QStringLiteral("The record numbers could not be read "
                                                  "completely, so none are listed! Nothing "
                                                  "stored was changed. ") +
                                   cutShortReason(state))};
    case Walk::CommitFailed:
      return {std::move(listing), unfinishedRead(open)};
  }
  return {std::move(listing), {}};
}

Result<RecordListing> listRecordNumbers(RecordState& state) {
  state.sqlText = QString::fromLatin1(allRecordNumbersStatement);
  state.currentCursor = database(state).SQLSelect(allRecordNumbersStatement);
  return listCursor(state);
}

Result<RecordListing> findNextRecordNumber(RecordState& state) {
  db::Database& open = database(state);
  // Kept because the search starts again from 0; each failure below puts it back through failed.
  const int32_t numberBefore = state.nextRecordNumber;
  state.nextRecordNumber = 0;
  state.candidateNumber = 0;
  state.sqlText = QString::fromLatin1(allRecordNumbersStatement);
  state.currentCursor = open.SQLSelect(allRecordNumbersStatement);
  const auto failed = [&](const QString& what, const QString& reason) {
    state.nextRecordNumber = numberBefore;
    return Result<RecordListing>{{}, Outcome::failure(what + reason)};
  };
  if (!state.currentCursor) return failed(QStringLiteral("It has no record table: "), engineReason(open));
  RecordListing listing;
  const Walk walk = walkCursor(state, listing);
  // The steps take each row's id in turn; candidateNumber ends as the last row's.
  for (int row = 0; walk == Walk::Whole && row < listing.rowCount(); ++row) {
    // The 1 is added as a double before truncation, so an id of 2147483647 stays at that value
    // instead of wrapping. The ids "3", "10" and "7" give the candidates 4, 11 and 8.
    state.candidateNumber = truncated(numericValueOfUtf8(listing.cellBytes(row, 0)) + 1);
    // Keeps the highest candidate, not the last, since rows come in the order they were written:
    // 4, 11, 8 leaves 11.
    if (state.nextRecordNumber < state.candidateNumber)
      state.nextRecordNumber = state.candidateNumber;
  }
  if (walk == Walk::CutShort)
    return failed(QStringLiteral("Its record numbers could not be read completely: "),
                  cutShortReason(state));
  // Stricter than listCursor, which still hands over the listing when only the commit failed.
  if (walk == Walk::CommitFailed)
    return failed(QStringLiteral("It could not be written: "), engineReason(open));
  return {std::move(listing), {}};
}

Outcome createRecordTable(RecordState& state) {
  db::Database& open = database(state);
  const db::ErrorWatch watch(open);
  open.SQLExecute(createTableStatement);
  // The engine's bare reason, with no sentence around it, so the caller has to say what failed.
  if (watch.errorAdded()) return Outcome::failure(engineReason(open));
  return {};
}

// The web-site address goes into the keywords column. nextRecordNumber is not advanced here.
Outcome writeRecordOne(RecordState& state, const Stamp& stamp, const QString& makerWebSite) {
  return insertRecord(state, {QStringLiteral("1"), QString::fromLatin1(welcomeText), makerWebSite,
                              stamp.text()});
}

Result<PagePlan> planSave(const RecordState& state, const QString& page, const QString& keywords,
                          const Stamp& stamp) {
  // An empty result from singleRecord means the page does not fit one record, and the split below
  // takes over.
  if (auto record = singleRecord(page, state.nextRecordNumber, keywords, stamp, StampWord::Saved))
    return {{{std::move(*record)}, false, 0}, {}};
  std::vector<PageRecord> chain = splitPage(page, state.nextRecordNumber, keywords, stamp);
  // splitPage reports that it found no room by returning no segments, so an empty chain is a
  // refusal and not an empty page.
  if (chain.empty())
    return {{}, Outcome::failure(QStringLiteral("The keywords are too long to be stored with this "
                                                "page! Please shorten them."))};
  return {{std::move(chain), true, 0}, {}};
}

Result<PagePlan> planUpdate(const RecordState& state, int32_t number, const QString& page,
                            const QString& keywords, const Stamp& stamp) {
  // The number goes into replaces, which sends storePage down its replacement path. As 0 marks new
  // records there, number must not be 0.
  if (auto record = singleRecord(page, number, keywords, stamp, StampWord::Updated))
    return {{{std::move(*record)}, false, number}, {}};
  return planSave(state, page, keywords, stamp);
}

Outcome storePage(RecordState& state, const PagePlan& plan) {
  if (plan.replaces != 0) {
    const PageRecord& record = plan.records.front();
    state.pageText = record.pageText;
    const auto replaceRow = [&] {
      deleteRow(state, plan.replaces);
      // Without a cursor the select has failed and commitChange will roll back, so nothing is
      // inserted. nextRecordNumber stays as it is, because the row keeps its number.
      if (state.currentCursor) insertRow(state, record.row);
    };
    return commitChange(state, replaceRow, notStored(record.row.id));
  }
  for (const PageRecord& record : plan.records) {
    state.pageText = record.pageText;
    if (Outcome stored = insertRecord(state, record.row); !stored) return stored;
    // Counted only after the record's commit, so a refused record's number stays free. Starting at
    // 12 with the second of three segments refused, record 12 is stored and the next number is 13.
    ++state.nextRecordNumber;
    // The periodic task runs between committed segments. The numbers of the remaining ones are
    // already fixed in the plan, so that task must not take a number.
    if (plan.chain) yield();
  }
  return {};
}

Outcome storeWholePage(RecordState& state, const PagePlan& plan) {
  // Also protects the front() call below, which needs at least one record. The replaces member is
  // not looked at, so a replacement plan does not belong here.
  if (plan.records.empty()) return {};
  // Serves only to stop the loop early; commitChange has its own watch and decides on the
  // rollback.
  const db::ErrorWatch watch(database(state));
  const auto insertAll = [&] {
    for (const PageRecord& record : plan.records) {
      state.pageText = record.pageText;
      insertRow(state, record.row);
      if (watch.errorAdded()) return;  // the rest would be rolled back with it
    }
  };
  // The failure names the page's first record, whichever one the engine refused.
  if (Outcome stored = commitChange(state, insertAll, notStored(plan.records.front().row.id)); !stored) return stored;
  // Advanced in one step after the shared commit: 12 with three records becomes 15.
  state.nextRecordNumber += int32_t(plan.records.size());
  return {};
}

Outcome savePage(RecordState& state, const QString& page, const QString& keywords,
                 const Stamp& stamp) {
  const Result<PagePlan> plan = planSave(state, page, keywords, stamp);
  // A refused plan returns here, before anything is written.
  if (!plan.outcome) return plan.outcome;
  return storePage(state, plan.value);
}

Outcome updateRecord(RecordState& state, int32_t number, const QString& page,
                     const QString& keywords, const Stamp& stamp) {
  const Result<PagePlan> plan = planUpdate(state, number, page, keywords, stamp);
  if (!plan.outcome) return plan.outcome;
  return storePage(state, plan.value);
}

Outcome putCursorAway(RecordState& state) {
  if (state.currentCursor) {
    state.currentCursor->Update();
    // The closed cursor stays in currentCursor; it is not set to nil.
    state.currentCursor->Close();
  }
  if (!state.currentDatabase) return {};
  db::Database& open = *state.currentDatabase;
  const db::ErrorWatch watch(open);
  open.Commit();
  if (watch.errorAdded()) return unfinishedRead(open);
  return {};
}

Result<std::vector<RecordRow>> readAllRecords(RecordState& state) {
  db::Database& open = database(state);
  state.sqlText = QString::fromLatin1(allRecordsStatement);
  state.currentCursor = open.SQLSelect(allRecordsStatement);
  const QString failure = QStringLiteral("The records could not be read completely! ");
  if (!state.currentCursor) return {{}, Outcome::failure(failure + engineReason(open))};
  db::DatabaseCursor& cursor = *state.currentCursor;
  std::vector<RecordRow> rows;
  for (; !cursor.eof(); cursor.MoveNext()) {
    // Fields are taken by position, so the column order of allRecordsStatement must match the
    // member order of RecordRow: id, text, keywords, date.
    rows.push_back({fieldText(cursor, 1), fieldText(cursor, 2), fieldText(cursor, 3),
                    fieldText(cursor, 4)});
    yield();
  }
  cursor.Close();
  // The loop ends at eof whether or not a move failed, so only this check tells a complete table
  // from a shortened one. No commit follows here, unlike in readRecord.
  if (cursor.Error()) return {{}, Outcome::failure(failure + engineReason(cursor))};
  return {std::move(rows), {}};
}

}  // namespace recordmodel
