// The parallel scan behind Database::ScanRows: the rows of one table, in key order, read by
// several threads at once. It is the one place where the engine runs threads.
//
// How it goes. The calling thread finds the table's leaf pages from its interior pages
// (tree/LeafPages.h) and cuts them, in key order, into parts of consecutive leaves. A run of
// leaves whose summaries, kept by the file, hold every column the scan reads makes a part the
// calling thread reads itself from those summaries as it collects it: a worker would cost
// more than the reading. Worker threads take the other parts in key order. For each leaf a
// worker reads its summary when that holds every column (a copy the calling thread made for
// the part), else the page cache's image when the cache holds the page (changed pages
// included), and else the page as the file holds it since the last commit — one read for each
// run of consecutive pages — checked as a first read checks it, and summarised for the file
// to keep. Each live row that the filter accepts goes to the part's sink, with the texts of
// its fields as a cursor gives them. The calling thread waits for the parts in key order,
// keeps their summaries and hands each part over as soon as it is finished, and runs the
// periodic task while it waits.
//
// Invariants:
// - While the workers run, the calling thread does nothing with the database but collect
//   leaves, read summaries and hand over parts: nothing is written, no page changes. The workers touch only
//   what is fixed before they start (the filter, the field columns, the page count of the last
//   commit), the images of the cached pages the calling thread holds for them, the file through
//   DatabaseFile::readCommittedPages, and their own part; never the page cache, the summaries
//   or any other state of the file. A page a worker reads is not cached and not purged, so a
//   scan writes nothing; it is summarised only when its first read would purge nothing, so the
//   summary is what the page stays.
// - Each part is used by one thread at a time: its worker until it is finished, then the
//   calling thread. At most `partsAhead` parts per thread are read ahead of the one handed over
//   next, so what a scan holds stays bounded whatever the table's size.
// - The rows handed over are exactly those a cursor's scan of the table walks, in its order
//   (deleted entries are passed over by both). Where a worker meets what it cannot give on its
//   own — a long value, which lives in sys$blob and needs the page cache, or an interior page
//   where the tree's leaves lie (a tree no sound writer makes) — it stops before that row; the
//   parts after it are dropped unseen, the workers end, and the calling thread goes on with a
//   tree cursor from the row after the last one handed to a part, found again by its key and row
//   ID. A page that cannot be read, or is damaged, ends the scan with the error the cursor would
//   have met there, after the rows before it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "db/pagestore/Status.h"
#include "db/pagestore/DatabaseFile.h"
#include "db/pagestore/Limits.h"
#include "db/Database.h"
#include "db/sql/SelectPlan.h"

namespace db::sql {

struct ScanOptions {
  unsigned threads = 0;  // 0: as many as the machine has free cores now, at most Limits::scanThreads
  size_t leavesPerPart = 64;
  size_t partsAhead = 4;            // per thread, fewer where Limits::scanAheadBytes says so
  // A smaller table is read by the calling thread alone; the second bound holds while the pool
  // has fewer threads than the scan would use.
  size_t fewestLeavesForThreads = limits().scanLeavesForThreads;
  size_t fewestLeavesForNewThreads = limits().scanLeavesForNewThreads;
  size_t rowsPerCursorPart = 256;      // parts made while a tree cursor reads the rows
};

using NewPart = std::function<std::unique_ptr<ScanPart>()>;
using TakePart = std::function<void(ScanPart&)>;

// Scans the rows of `rows` (see Database::ScanRows for newPart and take). With `fromRowId`, of a
// table without key columns (its rows go in row ID order), only the rows whose row ID is at
// least that, through a tree cursor: the few rows added since an earlier scan.
Status scanTable(pagestore::DatabaseFile& file, const SelectPlan::TableRows& rows, const NewPart& newPart,
                 const TakePart& take, const ScanOptions& options = {},
                 std::optional<uint32_t> fromRowId = std::nullopt);

}  // namespace db::sql
