// The commit journal: a file beside the database ("<database>-journal") that holds what a
// write transaction is about to overwrite, so that a commit cut short by a crash or a failed
// write can be undone.
//
// Layout: a header record (magic, salt, the database's length and its 64 header bytes as
// they were before the transaction, CRC-32), then page records (page number, the page's old
// 8192 bytes, CRC-32 over salt and record). A record counts only when it is complete and its
// checksum matches; reading stops at the first record that does not. Records are written in
// order and the journal is flushed before the database is touched, so everything after the
// first bad record is something that never reached the database.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/Status.h"
#include "db/pagestore/FileLayer.h"
#include "db/pagestore/Format.h"

namespace db::pagestore {

// "<database>-journal"; for a name too long to take the suffix within a file name's 255
// bytes, its front and a fingerprint of it before the suffix.
std::string journalPathFor(const std::string& databasePath);

struct JournalHeader {
  uint32_t salt = 0;
  uint64_t fileLength = 0;                     // the database's length before the transaction
  uint8_t header[format::kHeaderSize] = {};   // its header bytes before the transaction
};

// Writes one journal: begin, add the old image of each page about to be overwritten, finish.
class JournalWriter {
 public:
  JournalWriter(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  ~JournalWriter();

  Status begin(const JournalHeader& header);
  // Appends the image page `number` has in `database` now.
  Status addPageFrom(File& database, uint32_t number);
  // Writes what is buffered, flushes the journal and makes its name durable.
  Status finish();
  // Puts the database back as the journal recorded it (after a failed commit).
  Status restore(File& database);
  // Closes the journal and removes it (used once the transaction no longer needs it).
  Status remove();

 private:
  Status writeBuffer();

  FileSystem& fs_;
  std::string path_;
  std::unique_ptr<File> file_;
  JournalHeader header_;
  uint64_t written_ = 0;
  std::vector<uint8_t> buffer_;
};

// Reads the header record of the journal; *complete is false when it is torn or not ours.
Status readJournalHeader(File& journal, bool* complete, JournalHeader* header);

// Marks `database` as in the middle of the journal's change, puts every complete page
// record back, then the recorded header and length, and flushes the database. Cut short at
// any point, it can be done again.
Status restoreFromJournal(File& journal, const JournalHeader& header, File& database);

}  // namespace db::pagestore
