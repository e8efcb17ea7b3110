// The one application-wide property set. A plain record that the handlers read and write
// directly: created empty (object members nil, strings empty, integers 0) before the first
// window, kept until the program ends, never reset as a whole. No other application-wide
// state exists.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "db/sql/Database.h"
#include "ui/Date.h"
#include "ui/FolderItem.h"

namespace shell {

struct AppGlobals {
  AppGlobals() = default;
  AppGlobals(const AppGlobals&) = delete;
  AppGlobals& operator=(const AppGlobals&) = delete;

  // The cursor of the last SELECT run on the open database.
  std::shared_ptr<db::DatabaseCursor> currentCursor;
  // The open database; after the record window has closed, the scratch database.
  std::shared_ptr<db::Database> currentDatabase;
  // The database file chosen or created in the chooser in this run; nil until the first one.
  std::shared_ptr<ui::FolderItem> databaseFile;
  // The item a command works on: the data folder, or the file picked in a file dialog.
  std::shared_ptr<ui::FolderItem> workItem;
  // The record number the next new record gets: highest id + 1.
  int32_t nextRecordNumber = 0;
  // Id of the row being walked + 1, while nextRecordNumber is found.
  int32_t candidateNumber = 0;
  // The id text of the cursor row being read.
  QString idText;
  // The text of the last SELECT statement.
  QString sqlText;
  // The record being filled before it is inserted.
  std::shared_ptr<db::DatabaseRecord> newRecord;
  // A date taken "now" for record stamps and backup names.
  std::shared_ptr<ui::Date> timeStamp;
  // The file name of the open database, ".rdb" included.
  QString databaseName;
  // Working copy of the page text; carried from one record window into the next.
  QString pageText;
  // The keywords of the current record.
  QString keywordText;
  // Put into the record number field when the record window opens; nothing assigns it.
  QString recordNumberText;
  // The record number that the update or the delete command works on.
  int32_t targetRecordNumber = 0;
  // What "Continue!" of the confirmation panel now showing does.
  int32_t confirmMode = 0;
  // The scratch database file "deletemeQX" in the preferences folder.
  std::shared_ptr<ui::FolderItem> scratchDatabaseFile;
};

}  // namespace shell
