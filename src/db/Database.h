// The engine's public face: Database, DatabaseCursor, DatabaseCursorField and DatabaseRecord,
// with the error codes (code::) and opening failures (OpenError) they report, and the headers
// beside this one: ErrorWatch.h (whether calls set an error), PeriodicTask.h (work done while
// the engine reads), Repair.h (mending a file left in the middle of a change),
// StandardDescriptors.h (descriptors 0-2 kept off the files) and SafeFiles.h (the one way a
// file is written by name). The application and the
// command-line tool use nothing else of the engine.
//
// Errors are never thrown: they set a code and message on the Database (Error, ErrorCode,
// ErrorMessage). A Database stays open while the caller or any of its cursors refers to it;
// releasing the last reference closes it, which commits.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/pagestore/OpenError.h"
#include "db/pagestore/Status.h"
#include "db/SafeFiles.h"

namespace db {

namespace sql {
class CursorState;
class Engine;
}

class Database;
class DatabaseCursor;
class DatabaseCursorField;

// The size of rows, for a caller that cuts its texts to fit one: the bytes a row takes whose
// columns are varchars holding texts of `textBytes` bytes each, and the most a row may take
// (InsertRecord and a cursor's Update refuse a larger row with code::kRowTooLarge).
size_t varcharRowBytes(std::initializer_list<size_t> textBytes);
size_t maxRowBytes();

// A list of (column name, text) pairs to insert. Setting a name already present (ignoring
// case) replaces its text; a new name goes to the front of the list.
class DatabaseRecord {
 public:
  void Column(const std::string& name, const std::string& text);
  std::optional<std::string> Column(const std::string& name) const;  // nil when not set
  // The pairs in list order: the reverse of the order in which names were first set.
  const std::vector<std::pair<std::string, std::string>>& pairs() const { return pairs_; }

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
};

// One field of a cursor's current row, read when it is asked, not when it was made.
class DatabaseCursorField {
 public:
  std::string Name() const;
  std::string StringValue() const;
  void StringValue(const std::string& text);  // ignored unless the cursor is in edit mode
  // StringValue without a copy of the stored text: valid until the cursor moves or changes,
  // or this field's view is asked for again.
  std::string_view StringView() const;
  int IntegerValue() const;
  void IntegerValue(int value);
  double DoubleValue() const;
  void DoubleValue(double value);
  bool BooleanValue() const;
  void BooleanValue(bool value);

 private:
  friend class DatabaseCursor;
  DatabaseCursorField(std::shared_ptr<DatabaseCursor> cursor, int index)
      : cursor_(std::move(cursor)), index_(index) {}
  std::shared_ptr<DatabaseCursor> cursor_;
  int index_;  // counting from 1
};

// A cursor over the rows of a SELECT or a schema result.
//
// How a walk ends: EOF becomes true past the last row, and also when an error (a page that
// cannot be read, a damaged tree, a long value that cannot be reassembled) stops the cursor
// early. Error() tells the two apart: it is true once any operation of this cursor failed —
// moving, reading a field, DeleteRecord, Update, Close — and stays true, with the first such
// error's code and message, until the cursor is released. Commit, Rollback and later
// statements clear the Database's error but never the cursor's, so a caller that walks
// "while not EOF: read the fields, MoveNext" has read every row only when Error() is false
// after the walk (and after Close, which writes the rows Update held back). A cursor stopped
// by an error stays at its end; each error is also set on the Database, as before.
class DatabaseCursor : public std::enable_shared_from_this<DatabaseCursor> {
 public:
  virtual ~DatabaseCursor();  // closes

  bool eof() const;  // "EOF"
  bool bof() const;  // "BOF"
  int FieldCount() const;
  void MoveNext();
  std::optional<DatabaseCursorField> Field(const std::string& name);
  std::optional<DatabaseCursorField> IdxField(int index);
  void DeleteRecord();
  void Edit();
  void Update();
  void Close();

  bool Error() const;            // an operation of this cursor failed (see above)
  int ErrorCode() const;         // the first failure's code; 0 when none
  std::string ErrorMessage() const;  // the first failure's message; empty when none

 protected:
  DatabaseCursor() = default;
  friend class DatabaseCursorField;

 private:
  friend class Database;
  std::unique_ptr<sql::CursorState> state_;
};

// One row handed over by Database::ScanRows: the texts of its fields as StringView gives them
// on a cursor, valid only during the call that hands the row over.
class ScannedRow {
 public:
  virtual std::string_view Field(int index) const = 0;  // counting from 1; empty outside the fields

 protected:
  ~ScannedRow() = default;
};

// What ScanRows puts the rows of one run of consecutive rows into. Add may run on any thread
// of the scan, but on one at a time for a part; it must change nothing but its part.
class ScanPart {
 public:
  virtual ~ScanPart() = default;
  virtual void Add(const ScannedRow& row) = 0;
};

class Database : public std::enable_shared_from_this<Database> {
 public:
  // Creates a new database file at path. The file is made whole under a partial name beside
  // path (SafeFiles.h): its catalog, and what `fill` puts into it, is committed and flushed,
  // and only then does the file take the name, so a kill or power loss leaves either nothing
  // at path or the whole new database. What has the name must be nothing or a database of
  // this format that is not in use: a link, anything but a regular file, an open database or
  // journal, or a file of another kind is refused and left as it was. Returns nullptr and
  // fills *error (code 100, "Unable to create database", the reason in its detail) on
  // failure, also when `fill` returns false; nothing then takes the name.
  static std::shared_ptr<Database> Create(const std::string& path, OpenError* error = nullptr,
                                          const std::function<bool(Database&)>& fill = {});
  // Opens an existing database file. Returns nullptr and fills *error (code 100,
  // "Unable to open database file", with the reason) on failure. With Links::Refuse a
  // symbolic link at path is not followed: opening it fails (OpenFailure::CannotOpen). With
  // Access::ReadOnly the file is never written (a file whose journal must be put back fails
  // to open, OpenFailure::IoError), so looking at it leaves it byte for byte as it was.
  static std::shared_ptr<Database> Open(const std::string& path, OpenError* error = nullptr,
                                        Links links = Links::Follow, Access access = Access::ReadWrite);

  ~Database();  // closes (with commit)

  // A statement that changes the file (and InsertRecord, and a cursor's Update and
  // DeleteRecord) is all or nothing: when it fails it leaves nothing of itself, and the
  // transaction's earlier statements stay as they were.
  void SQLExecute(const std::string& statement);
  std::shared_ptr<DatabaseCursor> SQLSelect(const std::string& statement);  // nil on error
  // The rows a SELECT gives, read by several threads at once where it reads one table without
  // ORDER BY, GROUP BY or an aggregate (otherwise, and for tables of few pages, by the calling
  // thread alone): the rows are cut into parts of consecutive rows; newPart is called on the
  // calling thread for each part, its rows are added to it in their order, and take is called
  // on the calling thread with every part, in the order of the rows, once all its rows are in.
  // So the parts taken hold exactly the rows a cursor of the statement would walk, in its
  // order. Nothing may use the Database until ScanRows returns. False when an error was set
  // (as SQLSelect sets it); the parts taken before it hold the rows before the failure.
  bool ScanRows(const std::string& statement, const std::function<std::unique_ptr<ScanPart>()>& newPart,
                const std::function<void(ScanPart&)>& take);
  void InsertRecord(const std::string& table, const DatabaseRecord& record);
  std::shared_ptr<DatabaseCursor> TableSchema();
  std::shared_ptr<DatabaseCursor> FieldSchema(const std::string& table);  // nil for no table

  // A failed Commit (the disk refused a write) leaves the file as it was before the
  // transaction began and reports the failure through Error/ErrorCode/ErrorMessage. A
  // transaction holding rows a cursor's Update could not write back (their old rows are
  // deleted) is refused with code::kMustRollBack until Rollback; Close then saves nothing.
  void Commit();
  void Rollback();
  void Close();
  bool isOpen() const;
  // The bytes of the file that hold its saved pages (0 when closed): a copy taken after a
  // commit needs only these, not the zero pages the file is grown by ahead of its use.
  uint64_t SavedLength() const;

  bool Error() const;
  int ErrorCode() const;
  std::string ErrorMessage() const;

  // Walks every tree of the file and returns its structural problems; empty when sound.
  std::vector<std::string> Check();

  // How many errors have been set since the database was made or opened: compared before
  // and after a call, it tells whether that call set one (the error slots alone cannot, as an
  // error stays visible until an operation clears it).
  unsigned long errorCount() const;

  // How often since the database was made or opened a read was answered by a shortcut; the
  // answers are the same either way, so only tests and measurements look. A scan handed over
  // the rows kept of the same scan, all of them (`keptRows`) or with the rows inserted since
  // read on from the file (`keptRowsReadOn`); a plain result begun again at its end sought the
  // rows of its last pass by their keys (`passesFollowed`).
  struct Shortcuts {
    unsigned long keptRows = 0;
    unsigned long keptRowsReadOn = 0;
    unsigned long passesFollowed = 0;
  };
  Shortcuts shortcutsTaken() const;

 private:
  Database();
  static std::shared_ptr<Database> start(std::unique_ptr<sql::Engine> engine);
  std::shared_ptr<DatabaseCursor> wrap(std::unique_ptr<sql::CursorState> cursor);
  struct State;
  std::unique_ptr<State> state_;
  friend class DatabaseCursor;
  friend class DatabaseCursorField;
};

}  // namespace db
