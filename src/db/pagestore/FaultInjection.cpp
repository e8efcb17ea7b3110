// The failing file system of FaultInjection.h: files it opens wrap the base file and ask it,
// before each changing call, whether that call must fail.
#include "db/pagestore/FaultInjection.h"

#include <algorithm>
#include <bit>

namespace db::pagestore {
namespace {

Status injected(const char* what) {
  return Status::error(code::kWrite, std::string("Cannot ") + what + ": No space left on device (injected)");
}

// Forwards to the base file it owns, after asking the shared owner_, so the k-th operation is
// counted across all files of one file system. It does not override map, so the inherited nullptr
// stands and PageWindow gives no page: pages are then read through readAt, where they are counted
// and can fail.
class FaultyFile final : public File {
 public:
  FaultyFile(std::unique_ptr<File> base, FaultyFileSystem& owner) : base_(std::move(base)), owner_(owner) {}

  Status readAt(uint64_t offset, void* buffer, size_t size, size_t* bytesRead) override {
    if (owner_.fails(FaultyFileSystem::kRead)) {
      *bytesRead = 0;
      return Status::error(code::kRead, "Cannot read: Input/output error (injected)");
    }
    return base_->readAt(offset, buffer, size, bytesRead);
  }
  Status writeAt(uint64_t offset, const void* data, size_t size) override {
    // Asks once and keeps the answer, since each decide call counts an operation. A torn write of
    // 8192 bytes puts the first 4096 in the base file and still returns an error; a single byte
    // has no front half, so nothing is written.
    FaultyFileSystem::Outcome outcome = owner_.decide(FaultyFileSystem::kWrite);
    if (outcome == FaultyFileSystem::Outcome::FailTorn && size > 1)
      ignoreStatus(base_->writeAt(offset, data, size / 2), "the torn half is best effort: the call fails either way");
    if (outcome != FaultyFileSystem::Outcome::Pass) return injected("write");
    return base_->writeAt(offset, data, size);
  }
  Status flush() override {
    if (owner_.fails(FaultyFileSystem::kFlush)) return injected("flush");
    return base_->flush();
  }
  Status resize(uint64_t length) override {
    if (owner_.fails(FaultyFileSystem::kExtend)) return injected("resize");
    return base_->resize(length);
  }
  // From here on calls are neither counted nor failed, so they still reach the base file after a
  // sticky failure.
  Status size(uint64_t* length) override { return base_->size(length); }
  Status tryLock(bool* acquired) override { return base_->tryLock(acquired); }
  bool isAt(const std::string& path) override { return base_->isAt(path); }
  void close() override { base_->close(); }

 private:
  std::unique_ptr<File> base_;
  FaultyFileSystem& owner_;
};

constexpr int kKinds = 6;  // one counter per Operation bit

// Turns the one-bit kind into its bit position: kWrite (1) gives 0, kExtend (4) gives 2, kRead
// (32) gives 5.
int indexOf(FaultyFileSystem::Operation kind) { return std::min(std::countr_zero(unsigned(kind)), kKinds - 1); }

}  // namespace

FaultyFileSystem::FaultyFileSystem(FileSystem& base) : base_(base) {}

// Starts a new countdown but leaves counts_ and failures_ alone, so hasFailed still reports
// failures from before; reset clears those too.
void FaultyFileSystem::failAt(unsigned kinds, uint64_t k, bool sticky, bool tornWrite) {
  armedKinds_ = kinds;
  failAt_ = k;
  seen_ = 0;
  sticky_ = sticky;
  tornWrite_ = tornWrite;
  dead_ = false;
}

void FaultyFileSystem::reset() {
  for (uint64_t& c : counts_) c = 0;
  failAt(0, 0, false, false);
  failures_ = 0;
}

uint64_t FaultyFileSystem::count(Operation kind) const { return counts_[indexOf(kind)]; }

uint64_t FaultyFileSystem::changingCount() const {
  uint64_t total = 0;
  // Relies on kRead being the highest bit: the indexes below it are the changing kinds.
  for (int i = 0; i < indexOf(kRead); ++i) total += counts_[i];
  return total;
}

FaultyFileSystem::Outcome FaultyFileSystem::decide(Operation kind) {
  const bool read = kind == kRead;
  // Runs before the count goes up, so a hook that calls count does not yet see this operation.
  if (beforeChange_ && !read) beforeChange_(kind);
  ++counts_[indexOf(kind)];
  Outcome outcome = dead_ && (!read || (armedKinds_ & kRead)) ? Outcome::Fail : Outcome::Pass;
  // seen_ advances only for armed kinds. After failAt(kWrite | kFlush, 3), the calls write,
  // resize, flush, write fail at the last one. Without sticky, seen_ then moves past failAt_ and
  // later calls pass.
  if (!dead_ && failAt_ != 0 && (armedKinds_ & kind) && ++seen_ == failAt_) {
    outcome = tornWrite_ ? Outcome::FailTorn : Outcome::Fail;
    dead_ = sticky_;
  }
  if (outcome != Outcome::Pass) ++failures_;
  return outcome;
}

Status FaultyFileSystem::open(const std::string& path, OpenMode mode, std::unique_ptr<File>& out) {
  bool creates = mode == OpenMode::Create || mode == OpenMode::CreateEmpty;
  if (creates && fails(kCreate)) return injected(("create " + path).c_str());
  std::unique_ptr<File> file;
  DB_RETURN_IF_ERROR(base_.open(path, mode, file));
  // The file keeps a reference to this object, which must therefore outlive it.
  out = std::make_unique<FaultyFile>(std::move(file), *this);
  return Status::ok();
}

Status FaultyFileSystem::createTemporary(std::unique_ptr<File>& out) {
  if (fails(kCreate)) return injected("create a temporary file");
  std::unique_ptr<File> file;
  DB_RETURN_IF_ERROR(base_.createTemporary(file));
  out = std::make_unique<FaultyFile>(std::move(file), *this);
  return Status::ok();
}

Status FaultyFileSystem::remove(const std::string& path) {
  if (fails(kRemove)) return injected(("remove " + path).c_str());
  return base_.remove(path);
}

bool FaultyFileSystem::exists(const std::string& path) { return base_.exists(path); }

Status FaultyFileSystem::syncDirectoryOf(const std::string& path) {
  if (fails(kFlush)) return injected("flush the folder");
  return base_.syncDirectoryOf(path);
}

// previous_ is read before the body installs fs; nested scopes must end in reverse order to
// restore correctly.
ScopedFileSystem::ScopedFileSystem(FileSystem& fs) : previous_(&fileSystem()) { installFileSystem(&fs); }

ScopedFileSystem::~ScopedFileSystem() {
  installFileSystem(previous_ == &posixFileSystem() ? nullptr : previous_);
}

}  // namespace db::pagestore
