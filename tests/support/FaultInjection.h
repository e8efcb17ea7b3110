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
//
// In the power-loss mode the k-th changing operation is where the power fails: what was not
// flushed is lost, all of it or a part (see DiskModel.h), the last write is torn, and nothing
// more reaches the disk; restart() then puts that disk in place, as the next boot finds it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/pagestore/FileLayer.h"
#include "tests/support/DiskModel.h"

namespace testsupport {

using db::Status;
using db::pagestore::File;
using db::pagestore::FileSystem;
using db::pagestore::OpenMode;

class FaultyFileSystem final : public FileSystem {
 public:
  // Kinds of changing operations, combinable as a mask.
  enum Operation : unsigned {
    kWrite = 1,    // File::writeAt
    kFlush = 2,    // File::flush and FileSystem::syncDirectoryOf
    kExtend = 4,   // File::resize
    kCreate = 8,   // opening with OpenMode::Create / CreateEmpty / CreateNew, createTemporary, rename
    kRemove = 16,  // FileSystem::remove
    kAnyChange = 31,
    kRead = 32,    // File::readAt: not a change; it fails only when armed (also when sticky)
    kLookUp = 64,  // FileSystem::exists: not a change either; fails as a disk that cannot be read
  };

  explicit FaultyFileSystem(FileSystem& base = db::pagestore::posixFileSystem());

  // The k-th (counting from 1, from now on) operation of a kind in `kinds` fails. With
  // `sticky` every changing operation after it fails as well (every lookup, for a lookup). With `tornWrite`, a failing
  // write first writes the front half of its bytes.
  void failAt(unsigned kinds, uint64_t k, bool sticky = true, bool tornWrite = false);
  // Stops failing and resets the counters.
  void reset();

  // The power fails at the k-th changing operation (counting from 1, from now on); until then
  // the disk is followed, so files must be opened after this call. `mode` and `seed` choose
  // what of the unflushed writes the disk holds afterwards, `tear` how the last write is torn.
  void losePowerAt(uint64_t k, Unflushed mode, uint32_t seed, Tear tear = {});
  bool powerLost() const { return !lostDisk_.empty(); }
  uint64_t tornSize() const { return tornSize_; }  // of the write the power loss tore
  // After a power loss: puts the disk's files in place in the base file system and passes
  // every call on again. The files handed out before must have been let go.
  Status restart();
  // A test of a protocol that forgets a flush: a flush of a file whose path ends with
  // `suffix` is counted but does nothing.
  void ignoreFlushesOf(std::string suffix) { ignoredFlushes_ = std::move(suffix); }
  // While allowed, files map as the base file system maps them (by default they do not, so
  // that every read is a readAt a fault can hit); reads through a mapping never fail.
  void allowMappings(bool allow) { mappings_ = allow; }
  bool mappingsAllowed() const { return mappings_; }
  // Runs before every changing operation (the hook stays across reset).
  void setBeforeChange(std::function<void(Operation)> hook) { beforeChange_ = std::move(hook); }

  uint64_t count(Operation kind) const;  // operations of that kind seen since the last reset
  uint64_t changingCount() const;        // all changing operations (not reads) since the last reset
  bool hasFailed() const { return failures_ > 0; }

  Status open(const std::string& path, OpenMode mode, std::unique_ptr<File>& out) override;
  Status createTemporary(std::unique_ptr<File>& out) override;
  Status remove(const std::string& path) override;
  Status rename(const std::string& from, const std::string& to) override;
  Status exists(const std::string& path, bool* found) override;
  Status syncDirectoryOf(const std::string& path) override;

  enum class Outcome { Pass, Fail, FailTorn, PowerLoss };
  // Called by the files it hands out: counts one operation and says what becomes of it
  // (FailTorn only for the chosen write, when torn writes were asked for; PowerLoss for the
  // operation at which the power fails: the caller tells the disk what it was about to do,
  // then calls losePowerNow).
  Outcome decide(Operation kind);
  bool fails(Operation kind);
  bool failsRead();  // counts one read; true when it must fail (on any thread: see readLock_)
  void losePowerNow();
  // The disk followed in the power-loss mode; nullptr otherwise.
  DiskModel* disk() { return disk_.get(); }
  bool ignoresFlushOf(const std::string& path) const;

 private:
  FileSystem& base_;
  std::function<void(Operation)> beforeChange_;
  // Reads come from the threads of a parallel scan too: what a read counts and decides (its
  // count, and the armed failure's state) is kept under this lock. Changing operations come
  // from the thread that owns the file only.
  mutable std::mutex readLock_;
  uint64_t counts_[7] = {};  // by Operation bit
  uint64_t seen_ = 0;       // operations of the armed kinds since failAt
  unsigned armedKinds_ = 0;
  uint64_t failAt_ = 0;     // 0: not armed
  bool sticky_ = false;
  bool tornWrite_ = false;
  bool dead_ = false;       // every changing operation fails
  bool lookUpsFail_ = false;  // every lookup fails
  uint64_t failures_ = 0;
  std::unique_ptr<DiskModel> disk_;
  uint64_t powerAt_ = 0, powerSeen_ = 0;
  Unflushed unflushed_ = Unflushed::DropAll;
  uint32_t seed_ = 0;
  Tear tear_;
  uint64_t tornSize_ = 0;
  std::map<std::string, std::optional<std::vector<uint8_t>>> lostDisk_;  // after the power loss
  std::string ignoredFlushes_;
  bool mappings_ = false;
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

}  // namespace testsupport
