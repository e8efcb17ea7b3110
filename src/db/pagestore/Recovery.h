// Recovery at opening: what a journal found beside a database file means, and acting on it.
//
// A commit writes its journal — the header, length and old images before it, the header and
// length after it, and the checksum of every page it writes — and flushes it; then it writes
// its pages with the new header, the open-transaction flag clear, and flushes them together.
// Within one flush the writes reach the disk in any order and the last may be torn (a disk can
// garble the whole sector it was writing), so the file's header F tells, with the journal, what
// the file holds:
//
//   journal             F (the file's header now)                      verdict
//   -------             -------------------------                      -------
//   none or torn        flag clear                                     None / Stale: as it is
//   none or torn        flag set                                       refused (left half changed)
//   complete            the header after, every page as its checksum   Complete: the commit is whole
//                       and the rest of the first sector as before
//                       (unless the commit wrote page 0)
//   complete            the header after, anything else not            RollBack
//   complete            each byte the one before or the one after      RollBack: the commit was cut
//                       (the header before, or a torn write of the     short, some pages may be written
//                       header after)
//   complete            flag set, and the rest as in the row above     RollBack: putting the file back
//                                                                      was cut short
//   complete            first layout, flag set, transaction one more   RollBack: that layout's commit
//                                                                      was cut short
//   complete, holding   no database header (its sector garbled), and   RollBack: the header's write
//   the first sector    every page the journal holds, but page 0, as   was garbled
//                       its old image or its new one
//   complete            anything else, flag clear                      Stale: a later commit finished
//   complete            anything else, flag set                        refused: not this journal's change
//
// "The header after" with a checksum list that is torn means that the next commit is writing
// its journal over this one: this commit finished, and the journal is stale. Putting a file
// back marks it first (the flag set) and can be done again whenever it is cut short; so can
// trimming a whole commit's file to its length.
//
// A journal found to be acted on (RollBack, Complete) is evidence, not a command: it is read
// and checked whole before the file is touched (Damaged when it does not hold up, and then the
// file and the journal are kept as they are): every record complete with its checksum, every
// page it names within the lengths it records, the headers it records sound and their lengths
// within the file's, and every page of the file past the length it is to take either one the
// commit wrote or a zero page made ahead. So acting on it never makes the file longer than it
// is or than the recorded length, and never writes a page the commit did not.
#pragma once

#include <memory>
#include <string>

#include "db/pagestore/Status.h"
#include "db/pagestore/FileLayer.h"
#include "db/pagestore/Journal.h"

namespace db::pagestore {

enum class JournalVerdict {
  None,      // no journal
  Stale,     // the file is as its header says; the journal goes
  Complete,  // the commit the journal describes is whole in the file; the file takes its length
  RollBack,  // the file is put back as the journal recorded it
  Unusable,  // the file is in the middle of a change this journal does not belong to
  Damaged,   // the journal is to be acted on but does not hold up: the file and it are kept
};

struct FoundJournal {
  JournalVerdict verdict = JournalVerdict::None;
  std::unique_ptr<File> file;  // open for reading, unless None
  JournalHeader recorded;
  std::string damage;  // why a Damaged journal does not hold up
};

// Decides what the journal at `journalPath` means for `database`, whose header is `fileHeader`
// (`databaseHeader`: its magic and version are ours; when not, only a journal that mends a
// garbled first sector is acted on, and otherwise the verdict is None). Reads, never writes.
// An error when the journal cannot be looked for or read.
Status judgeJournal(FileSystem& fs, const std::string& journalPath, File& database, const uint8_t* fileHeader,
                    bool databaseHeader, FoundJournal* found);

// Acts on a RollBack or Complete verdict (the others need nothing of the file) and flushes it;
// either only ever makes the file shorter.
Status settleJournal(const FoundJournal& found, File& database);

}  // namespace db::pagestore
