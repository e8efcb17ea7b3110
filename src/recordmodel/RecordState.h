// The state the record operations work on: the open database, its one cursor in use, the
// number the next record gets and the working values the commands share. The program's one
// property set (shell::AppGlobals) is made of these members and its own, so the windows and
// the record model see the same values; the command-line tool keeps one of its own.
//
// Created empty (object members nil, strings empty, integers 0); nothing here is reset as a
// whole.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "db/Database.h"

namespace recordmodel {

struct RecordState {
  // The cursor of the last SELECT run on the open database.
  std::shared_ptr<db::DatabaseCursor> currentCursor;
  // The open database; after the record window has closed, the scratch database.
  std::shared_ptr<db::Database> currentDatabase;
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
  // Working copy of the page text: the text being stored or the text last loaded; the record
  // window carries it from one window into the next.
  QString pageText;
};

}  // namespace recordmodel
