// Copying a file's bytes; see FileCopy.h.
#include "ui/FileCopy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace ui {

namespace {

constexpr off_t pieceBytes = off_t(16) << 20;

// The copied bytes go to the disk piece by piece while the copy runs: each piece's writing is
// started once it is copied, and the one before it is waited for. So the copy goes at the
// disk's pace, no more than two pieces wait to be written, and the flush that makes the
// whole file durable (the caller's) finds next to nothing left to do: no step of the copy
// blocks for longer than a piece takes to write, however large the file. Failures here are
// left to that flush to report.
class Writeback {
 public:
  explicit Writeback(int to) : to_(to) {}
  // The bytes up to `end` have been copied.
  void copiedUpTo(off_t end) {
    if (end - started_ < pieceBytes) return;
    ::sync_file_range(to_, started_, end - started_, SYNC_FILE_RANGE_WRITE);
    if (waitedFor_ < started_)
      ::sync_file_range(to_, waitedFor_, started_ - waitedFor_,
                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    waitedFor_ = started_;
    started_ = end;
  }

 private:
  int to_;
  off_t started_ = 0;    // writing has been started for the bytes before this
  off_t waitedFor_ = 0;  // the bytes before this have been written
};

// Reads and writes, for file systems that offer neither of the others.
bool copyByReading(int from, int to, off_t at, off_t end, Writeback& writeback, const CopyProgress& progress) {
  std::vector<char> buffer(1 << 20);
  while (at < end) {
    const ssize_t got = ::pread(from, buffer.data(), size_t(std::min<off_t>(off_t(buffer.size()), end - at)), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = ::pwrite(to, buffer.data() + written, size_t(got - written), at + written);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      written += put;
    }
    at += got;
    writeback.copiedUpTo(at);
    if (progress) progress(at, end);
  }
  return true;
}

// Copies the bytes from `at` to `end` to the same places of the other file.
bool copyRange(int from, int to, off_t at, off_t end, Writeback& writeback, const CopyProgress& progress) {
  off_t in = at, out = at;
  while (in < end) {
    const ssize_t copied = ::copy_file_range(from, &in, to, &out, size_t(std::min(end - in, pieceBytes)), 0);
    if (copied < 0 && errno == EINTR) continue;
    if (copied < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
      return copyByReading(from, to, in, end, writeback, progress);  // the kernel cannot copy between these files
    if (copied < 0) return false;
    if (copied == 0) return copyByReading(from, to, in, end, writeback, progress);  // the source ends earlier than it said
    writeback.copiedUpTo(out);
    if (progress) progress(in, end);
  }
  return true;
}

}  // namespace

bool copyFileBytes(int from, int to, off_t length, const CopyProgress& progress) {
  struct stat source {};
  if (::fstat(from, &source) != 0) return false;
  const off_t end = std::min(source.st_size, length);
  // The blocks are shared, and the clone is cut where the copy ends.
  if (::ioctl(to, FICLONE, from) == 0) {
    if (progress) progress(end, end);
    return end == source.st_size || ::ftruncate(to, end) == 0;
  }
  Writeback writeback(to);
  // Only the extents that hold data are copied: the holes of a sparse file stay holes, and
  // the copy gets its length last.
  for (off_t at = 0; at < end;) {
    off_t data = ::lseek(from, at, SEEK_DATA);
    off_t hole = end;
    if (data < 0 && errno == ENXIO) break;  // nothing but a hole from here on
    if (data < 0 && errno != EINVAL) return false;
    if (data < 0) {
      data = at;  // a file system that cannot tell: everything is data
    } else if (const off_t next = data < end ? ::lseek(from, data, SEEK_HOLE) : end; next >= 0) {
      hole = std::min(end, next);
    }
    if (data >= end) break;
    if (!copyRange(from, to, data, hole, writeback, progress)) return false;
    at = hole;
  }
  return ::ftruncate(to, end) == 0;
}

}  // namespace ui
