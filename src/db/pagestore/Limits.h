// The engine's memory budgets, in one place. Each one bounds what a part of the engine keeps in
// memory; past it the part lets go of what it needs least, or moves what it must keep to a
// temporary file (through the file layer, FileLayer.h). A process holds at most about
// processBytes() of them, whatever the size of the file or of a statement's result (what the
// caller keeps of the rows it is given is the caller's).
#pragma once

#include <cstddef>

namespace db {

struct Limits {
  // Clean pages the page cache of an open file keeps before it lets go of those it needs least.
  size_t pageCacheBytes = size_t(64) << 20;
  // Summaries of leaf pages an open file keeps (all a table of 100,000 records needs).
  size_t summaryBytes = size_t(4) << 20;
  // The rows of the last small plain scan, kept to answer the same statement again; a scan
  // that gives more is not kept. While a scan records rows to replace them, both are held.
  size_t keptRowBytes = size_t(8) << 20;
  // The records an ORDER BY or GROUP BY keeps in memory; beyond them it writes sorted runs
  // to a temporary file and merges them.
  size_t sortBytes = size_t(4) << 20;
  // The changed pages a write transaction keeps in memory; beyond them the least recently
  // used wait in a temporary file until the commit or rollback (never in the database).
  size_t changedPageBytes = size_t(24) << 20;
  // Rows a statement that changes a table holds back until its walk ends (a cursor's Update,
  // an UPDATE that moves rows); beyond them they wait in a temporary file.
  size_t deferredRowBytes = size_t(1) << 20;
  // The span of the file mapped at a time to read pages in place (InPlaceReads.h). Mapped, not
  // allocated: the system lets go of its pages when it needs them.
  size_t inPlaceReadBytes = size_t(4) << 20;
  // What the parallel scan holds besides the caches: each thread's buffer for a run of pages
  // (scanReadBytes, also the most one read takes), and what the parts read ahead hold, which
  // bounds how far it reads ahead: the summaries of their leaves (copies of those the file
  // keeps, and those the threads make for it) and the pages read for them from the disk.
  size_t scanReadBytes = size_t(256) << 10;
  size_t scanAheadBytes = size_t(8) << 20;
  unsigned scanThreads = 8;  // at most; fewer when the machine has fewer cores
  // A table of fewer leaves is scanned by the calling thread alone: below it the threads cost
  // more than they save; and more while the process has yet to start them (its first scans).
  // Found with the benchmark's crossover case (open, listing and search of record files of 35
  // to 2,080 pages, threads against alone, 15 cores at load 5, three runs): in a fresh process
  // threads took 1.3-1.6x the time up to 127 leaves, 1.1-1.3x at 258-384, 0.96-1.02x at 521,
  // 0.8-0.9x at 786; with the threads started by an earlier scan 1.3-1.4x at 127, 0.93-1.03x
  // at 258, 0.67-0.74x at 384.
  size_t scanLeavesForThreads = 256;
  size_t scanLeavesForNewThreads = 512;
  // The rows of a table a join reads ahead into a hash, for each such table of the join; one
  // whose rows outgrow it is walked again for every row of the tables before it instead.
  size_t joinHashBytes = size_t(32) << 20;

  // The most the process holds of the budgets above, with one database open.
  size_t processBytes() const {
    return pageCacheBytes + summaryBytes + 2 * keptRowBytes + sortBytes + changedPageBytes + deferredRowBytes +
           inPlaceReadBytes + scanThreads * scanReadBytes + scanAheadBytes + joinHashBytes;
  }
};

// The budgets in force for files opened and statements begun from now on.
const Limits& limits();
// Sets them for the whole process, while no database is in use; tests lower them to reach the
// spill paths with small data.
void setLimits(const Limits& limits);

}  // namespace db
