// The failing file system of FaultInjection.h: files it opens wrap the base file and ask it,
// before each changing call, whether that call must fail; in the power-loss mode they also
// tell the disk model what they change.
#include "tests/support/FaultInjection.h"

#include <algorithm>
#include <bit>

namespace testsupport {
namespace {

namespace code = db::code;

// Failed flushes, resizes, creations and removals use this same write error code.
Status injected(const char* what) {
  return Status::error(code::kWrite, std::string("Cannot ") + what + ": No space left on device (injected)");
}

class FaultyFile final : public File {
 public:
  FaultyFile(std::unique_ptr<File> base, FaultyFileSystem& owner, std::string path, DiskModel::Handle disk)
      : base_(std::move(base)), owner_(owner), path_(std::move(path)), disk_(std::move(disk)) {}

  Status readAt(uint64_t offset, void* buffer, size_t size, size_t* bytesRead) override {
    if (owner_.failsRead()) {
      *bytesRead = 0;
      return Status::error(code::kRead, "Cannot read: Input/output error (injected)");
    }
    return base_->readAt(offset, buffer, size, bytesRead);
  }
  Status writeAt(uint64_t offset, const void* data, size_t size) override {
    using Outcome = FaultyFileSystem::Outcome;
    const Outcome outcome = owner_.decide(FaultyFileSystem::kWrite);
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (outcome == Outcome::Pass || outcome == Outcome::PowerLoss) tell([&](DiskModel& disk) { disk.write(disk_, offset, bytes, size); });
    if (outcome == Outcome::PowerLoss) owner_.losePowerNow();
    if (outcome == Outcome::FailTorn && size > 1) {
      tell([&](DiskModel& disk) { disk.write(disk_, offset, bytes, size / 2); });
      db::ignoreStatus(base_->writeAt(offset, data, size / 2), "the disk failed part-way: what it says does not matter");
    }
    if (outcome != Outcome::Pass) return injected("write");
    return base_->writeAt(offset, data, size);
  }
  Status flush() override {
    if (owner_.fails(FaultyFileSystem::kFlush)) return injected("flush");
    if (owner_.ignoresFlushOf(path_)) return Status::ok();
    tell([&](DiskModel& disk) { disk.flush(disk_); });
    return base_->flush();
  }
  Status resize(uint64_t length) override {
    using Outcome = FaultyFileSystem::Outcome;
    const Outcome outcome = owner_.decide(FaultyFileSystem::kExtend);
    if (outcome == Outcome::Pass || outcome == Outcome::PowerLoss) tell([&](DiskModel& disk) { disk.resize(disk_, length); });
    if (outcome == Outcome::PowerLoss) owner_.losePowerNow();
    if (outcome != Outcome::Pass) return injected("resize");
    return base_->resize(length);
  }
  Status size(uint64_t* length) override { return base_->size(length); }
  Status nextData(uint64_t offset, uint64_t* at) override { return base_->nextData(offset, at); }
  Status tryLock(bool* acquired) override { return base_->tryLock(acquired); }
  bool isAt(const std::string& path) override { return base_->isAt(path); }
  void close() override { base_->close(); }
  const uint8_t* map(uint64_t offset, size_t length) override {
    return owner_.mappingsAllowed() ? base_->map(offset, length) : nullptr;
  }
  void unmap(const uint8_t* address, size_t length) override { base_->unmap(address, length); }
  bool cached(uint64_t offset, size_t length) override { return base_->cached(offset, length); }

 private:
  std::unique_ptr<File> base_;
  FaultyFileSystem& owner_;
  std::string path_;
  // Tells the disk model of a change while the power-loss mode follows this file.
  template <typename Change>
  void tell(const Change& change) {
    // The handle outlives the model, which is dropped when the power fails, so both are checked.
    if (disk_ && owner_.disk()) change(*owner_.disk());
  }

  DiskModel::Handle disk_;  // in the power-loss mode
};

constexpr int kKinds = 7;  // one counter per Operation bit

// Turns an operation's bit into its counter: a value of 4 gives 2. The upper bound keeps a value
// with no bit set, or with a higher one, inside the array.
int indexOf(FaultyFileSystem::Operation kind) { return std::min(std::countr_zero(unsigned(kind)), kKinds - 1); }

// The whole content of a file of the base file system.
Status readWhole(File& file, std::vector<uint8_t>& bytes) {
  uint64_t length = 0;
  DB_RETURN_IF_ERROR(file.size(&length));
  bytes.resize(length);
  size_t got = 0;
  DB_RETURN_IF_ERROR(file.readAt(0, bytes.data(), bytes.size(), &got));
  // Cuts the buffer to what was read, in case that was less than the size reported.
  bytes.resize(got);
  return Status::ok();
}

}  // namespace

FaultyFileSystem::FaultyFileSystem(FileSystem& base) : base_(base) {}

void FaultyFileSystem::failAt(unsigned kinds, uint64_t k, bool sticky, bool tornWrite) {
  std::lock_guard lock(readLock_);
  armedKinds_ = kinds;
  failAt_ = k;
  seen_ = 0;
  sticky_ = sticky;
  tornWrite_ = tornWrite;
  dead_ = false;
  lookUpsFail_ = false;
}

void FaultyFileSystem::reset() {
  failAt(0, 0, false, false);
  std::lock_guard lock(readLock_);
  for (uint64_t& c : counts_) c = 0;
  failures_ = 0;
}

void FaultyFileSystem::losePowerAt(uint64_t k, Unflushed mode, uint32_t seed, Tear tear) {
  disk_ = std::make_unique<DiskModel>();
  powerAt_ = k;
  powerSeen_ = 0;
  unflushed_ = mode;
  seed_ = seed;
  tear_ = tear;
  tornSize_ = 0;
  lostDisk_.clear();
}

void FaultyFileSystem::losePowerNow() {
  lostDisk_ = disk_->losePower(unflushed_, seed_, tear_);
  tornSize_ = disk_->tornSize();
  if (lostDisk_.empty()) lostDisk_[""] = std::nullopt;  // powerLost() holds even with no file
  disk_.reset();
}

// Brings the base to the state the disk was left in, working on it directly so that nothing is
// counted or failed. Files the model did not meet stay as they are. A failure stops it with the
// image kept, and a sticky failure from failAt() remains armed.
Status FaultyFileSystem::restart() {
  for (const auto& [path, bytes] : lostDisk_) {
    // The empty name is the placeholder from losePowerNow(), not a file.
    if (path.empty()) continue;
    if (!bytes) {
      DB_RETURN_IF_ERROR(base_.remove(path));
      continue;
    }
    std::unique_ptr<File> file;
    // Emptied first, so that an image shorter than the present file leaves no old tail.
    DB_RETURN_IF_ERROR(base_.open(path, OpenMode::CreateEmpty, file));
    DB_RETURN_IF_ERROR(file->writeAt(0, bytes->data(), bytes->size()));
    file->close();
  }
  // Ends the state in which every change fails.
  lostDisk_.clear();
  powerAt_ = 0;
  return Status::ok();
}

bool FaultyFileSystem::ignoresFlushOf(const std::string& path) const {
  // Compares endings: "-journal" matches "/fuzz/small.rdb-journal". The first test is needed
  // because every path ends with an empty string.
  return !ignoredFlushes_.empty() && path.size() >= ignoredFlushes_.size() &&
         path.compare(path.size() - ignoredFlushes_.size(), ignoredFlushes_.size(), ignoredFlushes_) == 0;
}

uint64_t FaultyFileSystem::count(Operation kind) const {
  std::lock_guard lock(readLock_);
  return counts_[indexOf(kind)];
}

uint64_t FaultyFileSystem::changingCount() const {
  uint64_t total = 0;
  // Depends on the order of the Operation bits: those below kRead are taken as changes, so a new
  // kind of change must get a bit below it.
  for (int i = 0; i < indexOf(kRead); ++i) total += counts_[i];
  return total;
}

// Reads are no changes: they never reach the power-loss count or the hook.
bool FaultyFileSystem::failsRead() {
  std::lock_guard lock(readLock_);
  ++counts_[indexOf(kRead)];
  if (!(armedKinds_ & kRead)) return false;
  bool fail = dead_;
  if (!dead_ && failAt_ != 0 && ++seen_ == failAt_) {
    fail = true;
    dead_ = sticky_;
  }
  failures_ += fail;
  return fail;
}

// Settles the fate of one changing call, and must be asked once per call because it advances the
// counts. The caller carries out the outcome.
FaultyFileSystem::Outcome FaultyFileSystem::decide(Operation kind) {
  // The hook runs before any count moves or power is cut, so it sees the state before the change.
  if (beforeChange_) beforeChange_(kind);
  ++counts_[indexOf(kind)];
  if (powerLost()) return Outcome::Fail;  // nothing reaches the disk any more
  // Advances only in the power-loss mode and counts changes of every kind, whatever failAt() was
  // armed for.
  const bool cut = disk_ && powerAt_ != 0 && ++powerSeen_ == powerAt_;
  // After a sticky failure every change fails, not just the armed kinds.
  Outcome outcome = dead_ ? Outcome::Fail : Outcome::Pass;
  // failAt(kWrite, 6) lets five writes pass and fails the sixth, while other kinds do not move the
  // count.
  if (!dead_ && failAt_ != 0 && (armedKinds_ & kind) && ++seen_ == failAt_) {
    outcome = tornWrite_ ? Outcome::FailTorn : Outcome::Fail;
    dead_ = sticky_;
  }
  // The power is not cut here: a write or resize has to be told to the model first, and the caller
  // cuts it after that.
  if (cut && outcome == Outcome::Pass) return Outcome::PowerLoss;
  if (cut) losePowerNow();  // the operation fails anyway: it reaches nothing
  if (outcome != Outcome::Pass) ++failures_;
  return outcome;
}

// For operations that have nothing to record before the power goes: a cut happens here and the
// operation takes no effect.
bool FaultyFileSystem::fails(Operation kind) {
  Outcome outcome = decide(kind);
  if (outcome == Outcome::PowerLoss) losePowerNow();
  return outcome != Outcome::Pass;
}

Status FaultyFileSystem::open(const std::string& path, OpenMode mode, std::unique_ptr<File>& out) {
  bool creates = !db::pagestore::opensExisting(mode);
  bool existed = false;
  DB_RETURN_IF_ERROR(base_.exists(path, &existed));
  if (creates && fails(kCreate)) return injected(("create " + path).c_str());
  std::unique_ptr<File> file;
  DB_RETURN_IF_ERROR(base_.open(path, mode, file));
  DiskModel::Handle tracked;
  if (disk_) {
    if (!existed) {
      tracked = disk_->created(path);
    } else if (!disk_->knows(path)) {
      std::vector<uint8_t> bytes;
      DB_RETURN_IF_ERROR(readWhole(*file, bytes));
      tracked = disk_->existing(path, bytes);
    } else {
      tracked = disk_->existing(path, {});
    }
    if (existed && mode == OpenMode::CreateEmpty) disk_->resize(tracked, 0);
  }
  out = std::make_unique<FaultyFile>(std::move(file), *this, path, std::move(tracked));
  return Status::ok();
}

Status FaultyFileSystem::createTemporary(std::unique_ptr<File>& out) {
  if (fails(kCreate)) return injected("create a temporary file");
  std::unique_ptr<File> file;
  DB_RETURN_IF_ERROR(base_.createTemporary(file));
  // Without a name it is in no image of losePower(), and its empty path matches no ignored flush.
  out = std::make_unique<FaultyFile>(std::move(file), *this, std::string(), disk_ ? disk_->temporary() : nullptr);
  return Status::ok();
}

Status FaultyFileSystem::remove(const std::string& path) {
  if (fails(kRemove)) return injected(("remove " + path).c_str());
  // The name can come back after a power loss until its folder is flushed.
  if (disk_) disk_->removed(path);
  return base_.remove(path);
}

Status FaultyFileSystem::rename(const std::string& from, const std::string& to) {
  if (fails(kCreate)) return injected(("rename " + from).c_str());
  if (disk_) {
    bool replaced = false;
    DB_RETURN_IF_ERROR(base_.exists(to, &replaced));
    if (replaced && !disk_->knows(to)) {  // the file replaced is still there after a loss
      std::unique_ptr<File> old;
      std::vector<uint8_t> bytes;
      DB_RETURN_IF_ERROR(base_.open(to, OpenMode::ReadOnly, old));
      DB_RETURN_IF_ERROR(readWhole(*old, bytes));
      disk_->existing(to, bytes);
    }
    disk_->renamed(from, to);
  }
  return base_.rename(from, to);
}

// A lookup changes nothing: it neither runs the hook nor meets the power loss, and only a
// failure armed for lookups makes it fail.
Status FaultyFileSystem::exists(const std::string& path, bool* found) {
  ++counts_[indexOf(kLookUp)];
  // Lookups share seen_ with the other armed kinds but keep their own sticky flag, so a sticky
  // lookup failure does not stop writes.
  if (failAt_ != 0 && (armedKinds_ & kLookUp) && (lookUpsFail_ || ++seen_ == failAt_)) {
    lookUpsFail_ = sticky_;
    ++failures_;
    return Status::error(code::kRead, "Cannot look for " + path + ": Input/output error (injected)");
  }
  return base_.exists(path, found);
}

Status FaultyFileSystem::syncDirectoryOf(const std::string& path) {
  // Counted as kFlush together with file flushes, so the k-th flush may be either.
  if (fails(kFlush)) return injected("flush the folder");
  if (disk_) disk_->flushFolderOf(path);
  return base_.syncDirectoryOf(path);
}

// Remembers what was installed before, so scopes can nest as long as they end in reverse order.
// `fs` is not owned and must outlive the scope.
ScopedFileSystem::ScopedFileSystem(FileSystem& fs) : previous_(&db::pagestore::fileSystem()) {
  db::pagestore::installFileSystem(&fs);
}

ScopedFileSystem::~ScopedFileSystem() {
  // The posix file system is put back by passing null, any other one by its address.
  db::pagestore::installFileSystem(previous_ == &db::pagestore::posixFileSystem() ? nullptr : previous_);
}

}  // namespace testsupport
