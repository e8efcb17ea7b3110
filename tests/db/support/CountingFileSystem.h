// A file system that counts the reads of the files it opens (and passes every call on to the
// POSIX one), so a test can tell how many pages an operation read from the file. It can also
// fail every read from a chosen one on, or every read of the bytes from a chosen offset on, as
// a disk that stops giving its data does. Reads may come from several threads at once (a
// parallel scan), so the count is atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "db/pagestore/DatabaseFile.h"
#include "db/pagestore/FileLayer.h"
#include "tests/support/FaultInjection.h"

namespace dbtest {

class CountingFileSystem final : public db::pagestore::FileSystem {
 public:
  std::atomic<uint64_t> reads = 0;
  // When not 0: the read counted as this one, and every later one, fail with code::kRead.
  uint64_t failFromRead = 0;
  // When not 0: every read of bytes at this offset of a file or beyond fails with code::kRead.
  uint64_t failFromOffset = 0;
  // When set: whether its files say the system holds their bytes in its cache (false: they
  // come from the disk); the POSIX file's answer otherwise.
  std::optional<bool> cached;
  // Whether its files may be mapped (read in place); when false, every page is read with readAt,
  // so that each is counted.
  bool maps = false;

  db::Status open(const std::string& path, db::pagestore::OpenMode mode,
                  std::unique_ptr<db::pagestore::File>& out) override;
  db::Status createTemporary(std::unique_ptr<db::pagestore::File>& out) override;
  db::Status remove(const std::string& path) override;
  db::Status rename(const std::string& from, const std::string& to) override;
  db::Status exists(const std::string& path, bool* found) override;
  db::Status syncDirectoryOf(const std::string& path) override;

 private:
  db::pagestore::FileSystem& base_ = db::pagestore::posixFileSystem();
};

// The database file at path opened through a counting file system (installed while this
// lives), with a cache of `cachePages` pages.
struct CountedDatabase {
  CountedDatabase(const std::string& path, size_t cachePages);
  CountingFileSystem counting;
  testsupport::ScopedFileSystem installed{counting};
  std::unique_ptr<db::pagestore::DatabaseFile> file;
};

}  // namespace dbtest
