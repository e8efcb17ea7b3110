// The in-memory file system (see MemoryFileSystem.h).
#include "tests/support/MemoryFileSystem.h"

#include <algorithm>
#include <cstring>

namespace testsupport {
namespace {

using db::Status;
namespace code = db::code;

// Keeps each named file as a shared block of bytes with a lock flag: the map holds one reference
// and every open handle holds another. Two handles on one path therefore see each other's writes
// at once and compete for the same lock. Removing a path, or putting new bytes under it, drops
// only the map's reference, so handles opened earlier go on with the old contents. Named handles
// also keep a plain pointer to the file system for isAt, so it must outlive such calls.
class MemoryFile final : public db::pagestore::File {
 public:
  // `owner` is the file system that names the file; none for a temporary file.
  MemoryFile(std::shared_ptr<MemoryFileSystem::Contents> contents, const MemoryFileSystem* owner)
      : contents_(std::move(contents)), owner_(owner) {}
  ~MemoryFile() override { close(); }

  Status readAt(uint64_t offset, void* buffer, size_t size, size_t* bytesRead) override {
    const std::vector<uint8_t>& bytes = contents_->bytes;
    // A read at or past the end gives 0 bytes and still succeeds. In a file of 10 bytes, 4 bytes
    // asked for at offset 8 give 2.
    size_t available = offset < bytes.size() ? std::min<uint64_t>(size, bytes.size() - offset) : 0;
    if (available) std::memcpy(buffer, bytes.data() + offset, available);
    *bytesRead = available;
    return Status::ok();
  }
  Status writeAt(uint64_t offset, const void* data, size_t size) override {
    if (offset + size > MemoryFileSystem::kMaxFileSize) return Status::error(code::kWrite, "Cannot write: file too large");
    std::vector<uint8_t>& bytes = contents_->bytes;
    // A write past the end fills the gap with zeros: 4 bytes at offset 20 of a 10-byte file make
    // it 24 long, with bytes 10 to 19 zero.
    if (bytes.size() < offset + size) bytes.resize(offset + size);
    if (size) std::memcpy(bytes.data() + offset, data, size);
    return Status::ok();
  }
  Status flush() override { return Status::ok(); }
  Status resize(uint64_t length) override {
    if (length > MemoryFileSystem::kMaxFileSize) return Status::error(code::kWrite, "Cannot resize: file too large");
    contents_->bytes.resize(length);
    return Status::ok();
  }
  Status size(uint64_t* length) override {
    *length = contents_->bytes.size();
    return Status::ok();
  }
  Status tryLock(bool* acquired) override {
    *acquired = !contents_->locked;
    // Only the handle that took the lock remembers it, so closing another handle on the same file
    // does not release it.
    if (*acquired) contents_->locked = holdsLock_ = true;
    return Status::ok();
  }
  // False for a temporary file, and for a handle whose path has since been removed or given new
  // contents.
  bool isAt(const std::string& path) override { return owner_ && owner_->holds(path, contents_.get()); }
  void close() override {
    if (holdsLock_) contents_->locked = false;
    // The destructor closes again; without this reset, that second close could release a lock
    // another handle has taken since.
    holdsLock_ = false;
  }

 private:
  std::shared_ptr<MemoryFileSystem::Contents> contents_;
  const MemoryFileSystem* owner_;
  bool holdsLock_ = false;
};

}  // namespace

void MemoryFileSystem::put(const std::string& path, std::vector<uint8_t> bytes) {
  auto contents = std::make_shared<Contents>();
  contents->bytes = std::move(bytes);
  files_[path] = std::move(contents);
}

std::vector<uint8_t> MemoryFileSystem::get(const std::string& path) const {
  auto found = files_.find(path);
  return found == files_.end() ? std::vector<uint8_t>() : found->second->bytes;
}

Status MemoryFileSystem::open(const std::string& path, db::pagestore::OpenMode mode,
                              std::unique_ptr<db::pagestore::File>& out) {
  using db::pagestore::OpenMode;
  auto found = files_.find(path);
  if (found != files_.end() && mode == OpenMode::CreateNew)
    return Status::error(code::kWrite, "Cannot open " + path + ": File exists");
  if (found == files_.end()) {
    if (db::pagestore::opensExisting(mode))
      return Status::error(code::kOpen, "Cannot open " + path + ": No such file or directory");
    found = files_.emplace(path, std::make_shared<Contents>()).first;
  }
  if (mode == OpenMode::CreateEmpty) found->second->bytes.clear();
  out = std::make_unique<MemoryFile>(found->second, this);
  return Status::ok();
}

Status MemoryFileSystem::createTemporary(std::unique_ptr<db::pagestore::File>& out) {
  out = std::make_unique<MemoryFile>(std::make_shared<Contents>(), nullptr);
  return Status::ok();
}

Status MemoryFileSystem::remove(const std::string& path) {
  files_.erase(path);
  return Status::ok();
}

Status MemoryFileSystem::rename(const std::string& from, const std::string& to) {
  auto found = files_.find(from);
  if (found == files_.end()) return Status::error(code::kWrite, "Cannot rename " + from + ": No such file or directory");
  auto contents = found->second;
  files_.erase(found);
  files_[to] = std::move(contents);
  return Status::ok();
}

bool MemoryFileSystem::holds(const std::string& path, const Contents* contents) const {
  auto found = files_.find(path);
  return found != files_.end() && found->second.get() == contents;
}

Status MemoryFileSystem::exists(const std::string& path, bool* found) {
  *found = files_.count(path) != 0;
  return Status::ok();
}

Status MemoryFileSystem::syncDirectoryOf(const std::string&) { return Status::ok(); }

}  // namespace testsupport
