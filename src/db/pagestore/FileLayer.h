// The file layer: every file call of the engine (database file, journal, temporary files) goes
// through these two interfaces, so a test can put a file system underneath that fails on
// demand. The POSIX implementation is the default; installFileSystem swaps it.
//
// Every call reports failure as a Status whose message names the file and the system's
// reason: code::kRead for reads and lookups, code::kWrite for writes, flushes, size changes, creation and
// removal, code::kOpen when a file cannot be opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "db/pagestore/Status.h"

namespace db::pagestore {

class File {
 public:
  virtual ~File() = default;
  // Reads up to `size` bytes at `offset`; *bytesRead is less than `size` only at the end of the file.
  // Unlike the other calls, it may run on several threads at once (a parallel scan reads
  // pages with it), as long as nothing else is done with the file meanwhile.
  virtual Status readAt(uint64_t offset, void* buffer, size_t size, size_t* bytesRead) = 0;
  // Writes all `size` bytes at `offset` (extending the file when it ends before).
  virtual Status writeAt(uint64_t offset, const void* data, size_t size) = 0;
  virtual Status flush() = 0;                  // what was written is on the disk
  virtual Status resize(uint64_t length) = 0;  // cuts or extends the file to `length`
  virtual Status size(uint64_t* length) = 0;
  // The offset of the first byte from `offset` on that the file holds data in, past the holes of
  // a sparse file (which read as zeros); at least the file's length when no data follows. A file
  // that cannot tell answers `offset`: all of it counts as data.
  virtual Status nextData(uint64_t offset, uint64_t* at) {
    *at = offset;
    return Status::ok();
  }
  // Takes the exclusive advisory lock of the file; *acquired is false when another open file
  // (in this process or another) holds it. The lock ends with close().
  virtual Status tryLock(bool* acquired) = 0;
  // True while `path` names this very file: false once it was removed or renamed, or when
  // another file (or a link) has taken the name since.
  virtual bool isAt(const std::string& path) = 0;
  virtual void close() = 0;  // may be called more than once
  // Maps `length` bytes from `offset` (a multiple of the system's page size) for reading;
  // nullptr when the file cannot be mapped, and then it is read with readAt only. A mapping
  // shows the file as it is when each byte is read; a byte past the file's end, or one the
  // disk cannot give, raises SIGBUS (see InPlaceReads.h).
  virtual const uint8_t* map(uint64_t /*offset*/, size_t /*length*/) { return nullptr; }
  virtual void unmap(const uint8_t* /*address*/, size_t /*length*/) {}
  // Whether the system holds the `length` bytes from `offset` in its cache now, so that reading
  // them waits for no disk; false when it cannot tell.
  virtual bool cached(uint64_t /*offset*/, size_t /*length*/) { return false; }
};

// Only regular files open; a folder or a special file (a FIFO, a device) is refused.
enum class OpenMode {
  ReadWrite,    // an existing file
  ReadOnly,     // an existing file, for reading only
  ReadWriteNoLink,  // as ReadWrite, never through a symbolic link (O_NOFOLLOW)
  ReadOnlyNoLink,   // as ReadOnly, never through a symbolic link (O_NOFOLLOW)
  Create,       // read-write; made when missing, its contents kept otherwise
  CreateEmpty,  // read-write; made when missing, emptied otherwise; never through a link
  CreateNew,    // read-write; made here and now: fails when anything (a link too) has the name
};

// Whether the mode opens an existing file only (never makes one).
inline bool opensExisting(OpenMode mode) {
  return mode != OpenMode::Create && mode != OpenMode::CreateEmpty && mode != OpenMode::CreateNew;
}

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual Status open(const std::string& path, OpenMode mode, std::unique_ptr<File>& out) = 0;
  // A new file with a unique name in the system's temporary folder; it is gone once closed.
  virtual Status createTemporary(std::unique_ptr<File>& out) = 0;
  virtual Status remove(const std::string& path) = 0;  // a file that is not there is no error
  // Gives the file named `from` the name `to` (in the same folder), replacing what had it; the
  // change is durable once the folder is flushed (syncDirectoryOf).
  virtual Status rename(const std::string& from, const std::string& to) = 0;
  // *found: whether anything has the name `path`. An error (code::kRead) when the system
  // cannot tell, say the folder cannot be searched or the disk fails.
  virtual Status exists(const std::string& path, bool* found) = 0;
  // Makes the creation or removal of files in the folder holding `path` durable.
  virtual Status syncDirectoryOf(const std::string& path) = 0;
};

FileSystem& posixFileSystem();
// The file system new database files use: the POSIX one unless a test installed another.
FileSystem& fileSystem();
// Installs `fs` for files opened from now on; nullptr goes back to POSIX. `fs` must outlive
// every database file opened while it was installed.
void installFileSystem(FileSystem* fs);

}  // namespace db::pagestore
