// Copying the bytes of one open file into another as fast as the file system can: a clone
// where it shares blocks between files (FICLONE), else a copy inside the kernel
// (copy_file_range), else reads and writes; of a sparse file only the extents that hold data
// (SEEK_DATA, SEEK_HOLE), so the copy keeps its holes. Only the bytes are copied; where they end up on
// the disk, and under which name, is the caller's business.
#pragma once

#include <sys/types.h>

#include <functional>

namespace ui {

// Told the bytes copied so far and the bytes to copy, after each piece of a copy.
using CopyProgress = std::function<void(off_t copied, off_t total)>;

// Copies the first `length` bytes (all of them when the file is shorter) from the file open
// as `from` into the empty file open as `to`; true when every one was copied. A copy that is
// not a clone goes in pieces of at most 16 MB, each told to progress, and is written to the
// disk as it goes (the caller's flush then has little left to write).
bool copyFileBytes(int from, int to, off_t length, const CopyProgress& progress = {});

}  // namespace ui
