// Work on a database opened anew, as a user meets it after a double-click: each round opens
// the file with a new Database (or SQLite connection), so that nothing of it is held by the
// engine, and the file lies in the system's cache as after one reading from the disk (or,
// with fromDisk, is dropped from it before every round). Shared by the cases open,
// search.first, memory and growth.
#pragma once

#include <cstdint>

#include "Files.h"
#include "Measure.h"
#include "Options.h"

namespace bench {

// Before the rounds: both files dropped from the system's cache and read through once, since
// pages cached as they were just written map more slowly than pages read from the disk.
void cacheAsReadFromDisk(const FilePair& files);

// Opening and finding the next record number by the scan of every id ("list"); checks that
// both sides found count + 1 from the same number of ids.
Medians listFresh(Context& context, const FilePair& files, int64_t count, bool fromDisk);

// The floor of listing a file out of the system's cache: opening it and finding the next
// record number (ours, in the figure's first column) against reading the same file through as
// cat does, in reads of 128 KiB from its start to its end (the second column), each dropped
// from the system's cache first.
Medians listFromDiskAgainstCat(Context& context, const FilePair& files, int64_t count);

// The first search after opening: the next record number found, then the record window's
// text search (ours) or SQLite's LIKE scan; checks that both found the same hits.
Medians firstSearchFresh(Context& context, const FilePair& files);

// The first search in a fresh process, as a user's first search after starting the program:
// a child opens the file, finds the next record number and searches, and times that itself
// (the program's start is the same for both sides). Run through `launcher` (taskset -c 0 for
// one core), and with every core of the machine kept busy by spinning threads when `busy`.
Medians firstSearchInChild(Context& context, const FilePair& files, const std::vector<std::string>& launcher,
                           bool busy);
// The child process of firstSearchInChild.
int firstSearchChild(const std::string& side, const std::string& path);

// Our first search in a fresh process (as firstSearchInChild) on the file at path, its scans
// with threads at every table size (in the first column) against read by the calling thread
// alone (the second); `again`: the process did the same work once before, so that the scan's
// threads are started.
Medians threadsAgainstAlone(Context& context, const std::string& path, bool again);
// The child process of threadsAgainstAlone: `scan` "threads" or "alone", `when` "first" or
// "again".
int crossoverChild(const std::string& scan, const std::string& when, const std::string& path);

// The peak resident memory, in MB, of a fresh process that opens the file, finds the next
// record number and searches it; checks that both children found the same.
Medians peakMemoryFresh(Context& context, const FilePair& files);
// The figure of a peak memory: ours within 64 MB, whatever the file's size.
Figure memoryFigure(const std::string& name, const Medians& megabytes);
// The child process of peakMemoryFresh: side "ours" or "sqlite" on the file at path.
int memoryChild(const std::string& side, const std::string& path);

}  // namespace bench
