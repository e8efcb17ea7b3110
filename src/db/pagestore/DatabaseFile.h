// DatabaseFile: one open database file — header values, the page cache and the write
// transaction. This is the page store's face towards the table trees and the statements.
//
// The members listed here are the ones the statement layer relies on; the page-level
// operations (use, release, mark changed, allocate) are added by the page store for the
// table trees.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "db/OpenError.h"
#include "db/Status.h"

namespace db::pagestore {

class DatabaseFile {
 public:
  // Creates the file at path (replacing one that is there) with its header, the master
  // catalog on page 0 and the trees sys$tables, sys$fields and sys$blob; the file stays in
  // write transaction 1 until commit or close.
  static std::unique_ptr<DatabaseFile> create(const std::string& path, OpenError& error);
  // Opens an existing file: recovers from a journal left by an interrupted commit, checks
  // the header, loads the header values.
  static std::unique_ptr<DatabaseFile> open(const std::string& path, OpenError& error);

  ~DatabaseFile();  // closes when not yet closed (the outcome is lost; call close() to see it)

  Status commit();    // writes every changed page; clears the open-transaction flag
  Status rollback();  // flips this transaction's leaf entries and writes them; see the format
  Status close();     // commits, writes the next row ID, closes the file

  uint32_t takeRowId();  // returns the next row ID and increments the counter
  uint32_t transactionNumber() const;
  bool inWriteTransaction() const;
  const std::string& path() const;
};

}  // namespace db::pagestore
