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
//
// The file stays beside the open database from its first commit until it is closed, and each
// commit writes its journal over the one before: that spares every commit a file creation, a
// removal and a flush of the folder. Between commits what it holds is stale, as the
// database's header no longer is the one it records. Each journal of the file has a salt of
// its own (one more than the last), so records left over from a longer earlier journal never
// count.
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

// Writes the journals of one open database: for each commit begin, add the old image of each
// page about to be overwritten, finish. Its file is closed, and left where it is, when the
// writer goes.
class JournalWriter {
 public:
  JournalWriter(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  ~JournalWriter();

  // Starts the journal of a commit, over the last one when its file is still at the path;
  // `header.salt` is taken for a new file only.
  Status begin(const JournalHeader& header);
  // Appends the image page `number` has in `database` now.
  Status addPageFrom(File& database, uint32_t number);
  // Writes what is buffered, flushes the journal and makes its name durable.
  Status finish();
  // Puts the database back as the journal recorded it (after a failed commit).
  Status restore(File& database);
  // Closes the journal and removes it (once no commit needs it).
  Status remove();

 private:
  Status writeBuffer();

  FileSystem& fs_;
  std::string path_;
  std::unique_ptr<File> file_;
  bool nameDurable_ = false;  // the folder was flushed since the file was made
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
