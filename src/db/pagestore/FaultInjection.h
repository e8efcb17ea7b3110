// A file system that fails on demand, for tests of the failure paths: it passes every call to
// another file system (POSIX by default) and counts the calls that change files, and reads.
// The k-th counted call of the chosen kinds fails as on a full disk (a read as on a failing
// disk); in sticky mode every later changing call fails too, which is what the disk sees when
// the process dies at that point, and so does every later read when reads were chosen.
//
// Typical use: run a workload once to count its operations, then run it again with
// failAt(kinds, k) for each k, and check what the next open finds. A hook that runs before
// each changing operation lets a crash test pause there, so that a kill from outside lands
// between the steps of a commit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "db/pagestore/FileLayer.h"

namespace db::pagestore {

class FaultyFileSystem final : public FileSystem {
 public:
  // Kinds of changing operations, combinable as a mask.
  enum Operation : unsigned {
    kWrite = 1,    // File::writeAt
    kFlush = 2,    // File::flush and FileSystem::syncDirectoryOf
    kExtend = 4,   // File::resize
    kCreate = 8,   // opening with OpenMode::Create / CreateEmpty, createTemporary
    kRemove = 16,  // FileSystem::remove
    kAnyChange = 31,
    kRead = 32,    // File::readAt: not a change; it fails only when armed (also when sticky)
  };

  explicit FaultyFileSystem(FileSystem& base = posixFileSystem());

  // The k-th (counting from 1, from now on) operation of a kind in `kinds` fails. With
  // `sticky` every changing operation after it fails as well. With `tornWrite`, a failing
  // write first writes the front half of its bytes.
  void failAt(unsigned kinds, uint64_t k, bool sticky = true, bool tornWrite = false);
  // Stops failing and resets the counters.
  void reset();
  // Runs before every changing operation (the hook stays across reset).
  void setBeforeChange(std::function<void(Operation)> hook) { beforeChange_ = std::move(hook); }

  uint64_t count(Operation kind) const;  // operations of that kind seen since the last reset
  uint64_t changingCount() const;        // all changing operations (not reads) since the last reset
  bool hasFailed() const { return failures_ > 0; }

  Status open(const std::string& path, OpenMode mode, std::unique_ptr<File>& out) override;
  Status createTemporary(std::unique_ptr<File>& out) override;
  Status remove(const std::string& path) override;
  bool exists(const std::string& path) override;
  Status syncDirectoryOf(const std::string& path) override;

  enum class Outcome { Pass, Fail, FailTorn };
  // Called by the files it hands out: counts one operation and says what becomes of it
  // (FailTorn only for the chosen write, when torn writes were asked for).
  Outcome decide(Operation kind);
  bool fails(Operation kind) { return decide(kind) != Outcome::Pass; }

 private:
  FileSystem& base_;
  std::function<void(Operation)> beforeChange_;
  uint64_t counts_[6] = {};  // by Operation bit
  uint64_t seen_ = 0;       // operations of the armed kinds since failAt
  unsigned armedKinds_ = 0;
  uint64_t failAt_ = 0;     // 0: not armed
  bool sticky_ = false;
  bool tornWrite_ = false;
  bool dead_ = false;       // every changing operation fails
  uint64_t failures_ = 0;
};

// Installs a file system for the lifetime of the object, then puts the previous one back.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem& fs);
  ~ScopedFileSystem();
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  FileSystem* previous_;
};

}  // namespace db::pagestore
