// The rows of a Database's last small plain scan (Database::ScanRows), kept so that the same
// statement on a database whose rows have not changed since is answered from memory: the
// record number listing, which opening a database makes twice and every search makes again,
// reads the table once.
//
// Invariants: the rows kept are exactly those a whole scan handed over, in order, with the
// statement's text and the file's row change count (DatabaseFile::rowChangeCount) at which it
// ran; they are handed over again only for the same text at the same count (every change of a
// page but the purge of a first read, and every undoing of changes, raises the count, and
// nothing changes while a scan runs: a read between two saves leaves the rows kept). Their
// texts and offsets take at most Limits::keptRowBytes: a scan that gives more is not kept, and
// stops being recorded as soon as it is known to.
//
// Kept rows are also taken further: rows an insertion adds to a table without key columns
// take their row IDs from the counter, so they come after every row of the table in its
// order. When the changes since the rows were kept are only such insertions (the count moved
// by nothing else), a scan hands the kept rows over, reads the table from the counter of the
// kept scan on, and keeps the whole. So saving a record does not make the next listing read
// the whole table again.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/pagestore/Limits.h"
#include "db/sql/ParallelScan.h"

namespace db::sql {

class RememberedRows {
 public:
  // What a scan records of the table it reads.
  struct Origin {
    bool inRowIdOrder = false;  // the table has no key columns
    uint32_t unseenRowIds = 0;  // the file's row ID counter when the scan began
  };

  // Hands the rows kept for `statement` at change count `version` over as a scan would;
  // false (and nothing handed over) when none are kept for them.
  bool replay(const std::string& statement, uint64_t version, const NewPart& newPart, const TakePart& take) const;
  // When the rows kept for `statement` hold at `version` but for the rows insertions have
  // added since: hands them over and gives the row ID from which the scan goes on.
  std::optional<uint32_t> replayBefore(const std::string& statement, uint64_t version, const NewPart& newPart,
                                       const TakePart& take) const;
  // An insertion succeeded, moving the change count from `before` to `after`.
  void noteInsertion(uint64_t before, uint64_t after);

  // Rows kept, as one part of a scan recorded them: kept as they were made, never copied
  // into one text (which would touch twice their bytes in fresh memory as it grows).
  struct Chunk {
    std::string text;            // every field's text, row after row
    std::vector<uint32_t> ends;  // where each field's text ends
    size_t bytes() const { return text.size() + ends.size() * sizeof(uint32_t); }
  };

  // Records the rows of one scan while it hands them over.
  class Recording {
   public:
    // `fields`: at least one (a plain scan names its fields).
    Recording(std::string statement, uint64_t version, int fields, Origin origin)
        : statement_(std::move(statement)), version_(version), fields_(fields), origin_(std::move(origin)) {}
    // The part the scan fills: it records the rows added to `inner` (on the scan's threads).
    std::unique_ptr<ScanPart> wrap(std::unique_ptr<ScanPart> inner);
    // On the calling thread, in the order of the rows: keeps what the part recorded and gives
    // the caller's part.
    ScanPart& unwrap(ScanPart& part);
    // The scan handed everything over: its rows become the ones kept, when they fit; after
    // replayBefore, they are added to the ones kept (which are dropped when the whole does not fit).
    void finish(RememberedRows& into);
    void finishAfter(RememberedRows& into);

   private:
    friend class RecordingPart;
    std::string statement_;
    uint64_t version_;
    int fields_;
    Origin origin_;
    const size_t budget_ = limits().keptRowBytes;
    std::atomic<size_t> recorded_{0};  // bytes the parts took, all threads together
    std::atomic<bool> abandoned_{false};
    std::vector<Chunk> chunks_;
    size_t bytes_ = 0;  // of chunks_
  };

 private:
  struct Kept {
    std::string statement;
    uint64_t version = 0;
    uint64_t insertedVersion = 0;  // the count after the insertions since version (see above)
    int fields = 0;
    Origin origin;
    std::vector<Chunk> chunks;  // the rows in order
    size_t bytes = 0;           // of chunks
  };
  void handOver(const NewPart& newPart, const TakePart& take) const;

  std::optional<Kept> kept_;  // none until a whole scan fits, and after one no longer does
};

}  // namespace db::sql
