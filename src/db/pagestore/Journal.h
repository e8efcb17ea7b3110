// The commit journal: a file beside the database ("<database>-journal") that holds what a
// commit needs to be undone, and what tells a commit that reached the disk whole from one cut
// short.
//
// Layout: a header record — magic "CNJ3", salt, the database's length and its 64 header bytes
// before the commit and after it, the number of page records and of page checksums, the rest
// of the file's first disk sector before the commit (the start of page 0: a disk can garble
// the whole sector the header write is in), CRC-32 —
// then one page record per page the commit overwrites (page number, the page's old 8192 bytes,
// page checksum seeded with the salt, Checksum.h), then the checksum list: page number and page
// checksum of the new image of every page the commit writes, and a CRC-32 over salt and list. A record counts only when it
// is complete and its checksum matches; page records are read up to the first that does not.
// The journal is complete and flushed before the database is touched, so a record that does
// not count belongs to a journal whose commit never reached the database.
//
// Journals of the earlier layouts are read too, so that a commit cut short under an earlier
// version of the program is still put back: "CNJ2" is this layout without the first sector;
// the first layout ("CNJ1": the length and header before the commit, then page records with
// CRC-32) tells nothing of the commit's outcome.
//
// The file stays beside the open database from its first commit until it is closed, and each
// commit writes its journal over the one before: that spares every commit a file creation, a
// removal and a flush of the folder, and the file never grows beyond the largest journal. Each
// journal of the file has a salt of its own (one more than the last), so records left over from
// an earlier journal never count.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/pagestore/Status.h"
#include "db/pagestore/FileLayer.h"
#include "db/pagestore/Format.h"

namespace db::pagestore {

// "<database>-journal"; for a name too long to take the suffix within a file name's 255
// bytes, its front and a fingerprint of it before the suffix.
std::string journalPathFor(const std::string& databasePath);

constexpr uint32_t kFirstSector = 512;  // the smallest unit a disk writes

struct JournalHeader {
  uint32_t salt = 0;
  uint64_t fileLength = 0;                    // the database's length before the commit
  uint8_t header[format::kHeaderSize] = {};  // its header bytes before the commit
  // What the commit writes; a journal of the first layout does not say (false).
  bool describesCommit = false;
  uint64_t newLength = 0;
  uint8_t newHeader[format::kHeaderSize] = {};
  uint32_t pageRecords = 0;  // old images
  uint32_t checksums = 0;    // new images
  // The file's bytes after the header to the end of its first sector before the commit (zero
  // past its end); a journal of an earlier layout does not hold them (false).
  bool holdsFirstSector = false;
  uint8_t firstSectorRest[kFirstSector - format::kHeaderSize] = {};
};

struct PageChecksum {
  uint32_t page;
  uint32_t sum;  // pageChecksum(0, …) of the page's 8192 bytes
};

// Writes the journals of one open database: for each commit begin, add the old image of each
// page about to be overwritten and the checksum of each page about to be written, finish. Its
// file is closed, and left where it is, when the writer goes.
class JournalWriter {
 public:
  JournalWriter(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  ~JournalWriter();

  // Starts the journal of a commit, over the last one when its file is still at the path;
  // `header.salt` is taken for a new file only. The counts of `header` must be those of the
  // records added next.
  Status begin(const JournalHeader& header);
  // Appends the image page `number` has in `database` now.
  Status addPageFrom(File& database, uint32_t number);
  // Notes the checksum of the image the commit writes for page `number`.
  void addChecksum(uint32_t number, const uint8_t* image);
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
  std::vector<uint8_t> checksums_;  // the list, as it is written
};

// Reads the header record of the journal; *complete is false when it is torn or not ours.
Status readJournalHeader(File& journal, bool* complete, JournalHeader* header);
// Reads the checksum list of a journal whose header record describes its commit; *complete is
// false when the list is torn or overwritten.
Status readJournalChecksums(File& journal, const JournalHeader& header, std::vector<PageChecksum>* sums,
                            bool* complete);

// Reads every page record and the checksum list whole, and checks them against the header
// record and against each other: each record complete with its checksum, as many as the header
// says (a journal of the first layout: up to its end, the last one possibly torn), each naming a
// page within the recorded length and holding a sound page image, and each listed in the
// checksum list. *damage tells what does not hold up; empty when all does.
Status checkJournalRecords(File& journal, const JournalHeader& header, std::vector<PageChecksum>* sums,
                           std::string* damage);

// Calls `visit` with the page number and old image of every page record that counts, in their
// order, until one does not or `visit` answers false.
Status visitJournalPages(File& journal, const JournalHeader& header,
                         const std::function<bool(uint32_t number, const uint8_t* image)>& visit);

// Marks `database` as in the middle of a change (its open-transaction flag), puts every
// complete page record back, then the recorded header (with the rest of the first sector, when
// the journal holds it) and length, and flushes the database.
// Cut short at any point, it can be done again.
Status restoreFromJournal(File& journal, const JournalHeader& header, File& database);

}  // namespace db::pagestore
