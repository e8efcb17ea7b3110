// The one application-wide property set. A plain record that the handlers read and write
// directly: created empty (object members nil, strings empty, integers 0) before the first
// window, kept until the program ends, never reset as a whole. No other application-wide
// state exists. The members the record operations work on (currentCursor, currentDatabase,
// nextRecordNumber, candidateNumber, idText, sqlText, newRecord, pageText) come from
// recordmodel::RecordState, so the record model is handed the property set itself. One member
// is a hand-over, not a property: numbersJustListed (below).
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "recordmodel/RecordModel.h"
#include "recordmodel/RecordState.h"
#include "ui/Date.h"
#include "ui/FolderItem.h"

namespace shell {

struct AppGlobals : recordmodel::RecordState {
  AppGlobals() = default;
  AppGlobals(const AppGlobals&) = delete;
  AppGlobals& operator=(const AppGlobals&) = delete;

  // The database file chosen or created in the chooser in this run; nil until the first one.
  std::shared_ptr<ui::FolderItem> databaseFile;
  // The item a command works on: the data folder, or the file picked in a file dialog.
  std::shared_ptr<ui::FolderItem> workItem;
  // A date taken "now" for record stamps and backup names.
  std::shared_ptr<ui::Date> timeStamp;
  // The file name of the open database, ".rdb" included.
  QString databaseName;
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
  // Held only while the chooser makes the record window, right after its walk found the next
  // record number: the record numbers that walk listed, of the database as it still stands.
  // The record window's first listing takes them instead of walking the whole table again.
  std::optional<recordmodel::RecordListing> numbersJustListed;
};

}  // namespace shell
