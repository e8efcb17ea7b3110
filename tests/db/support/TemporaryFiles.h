// A file system that watches the engine's temporary files and passes every call on to the
// POSIX one: how many were made and how many are still open, and, when asked, their writes or
// their reads fail as on a full or failing disk. The database file itself is never failed.
// Also the budgets of Limits.h set for one test.
#pragma once

#include <memory>
#include <string>

#include "db/pagestore/Limits.h"
#include "db/pagestore/FileLayer.h"
#include "tests/support/FaultInjection.h"

namespace dbtest {

class TemporaryFiles final : public db::pagestore::FileSystem {
 public:
  int made = 0;
  int live = 0;  // made and not yet closed
  bool failWrites = false;
  bool failReads = false;

  db::Status open(const std::string& path, db::pagestore::OpenMode mode,
                  std::unique_ptr<db::pagestore::File>& out) override {
    return base_.open(path, mode, out);
  }
  db::Status createTemporary(std::unique_ptr<db::pagestore::File>& out) override;
  db::Status remove(const std::string& path) override { return base_.remove(path); }
  db::Status rename(const std::string& from, const std::string& to) override { return base_.rename(from, to); }
  db::Status exists(const std::string& path, bool* found) override { return base_.exists(path, found); }
  db::Status syncDirectoryOf(const std::string& path) override { return base_.syncDirectoryOf(path); }

 private:
  db::pagestore::FileSystem& base_ = db::pagestore::posixFileSystem();
};

// TemporaryFiles installed for the lifetime of the object.
struct WatchedTemporaries {
  TemporaryFiles files;
  testsupport::ScopedFileSystem installed{files};
};

// The engine's budgets set for the lifetime of the object, then put back.
class ScopedLimits {
 public:
  explicit ScopedLimits(const db::Limits& limits) : previous_(db::limits()) { db::setLimits(limits); }
  ~ScopedLimits() { db::setLimits(previous_); }
  ScopedLimits(const ScopedLimits&) = delete;
  ScopedLimits& operator=(const ScopedLimits&) = delete;

 private:
  db::Limits previous_;
};

}  // namespace dbtest
