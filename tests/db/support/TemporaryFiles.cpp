// The watched temporary files; see TemporaryFiles.h.
#include "support/TemporaryFiles.h"

namespace dbtest {

namespace {

class WatchedFile final : public db::pagestore::File {
 public:
  WatchedFile(std::unique_ptr<File> file, TemporaryFiles& owner) : file_(std::move(file)), owner_(owner) {}
  ~WatchedFile() override { close(); }
  db::Status readAt(uint64_t offset, void* buffer, size_t size, size_t* got) override {
    if (owner_.failReads) return db::Status::error(db::code::kRead, "Cannot read a temporary file: Input/output error (injected)");
    return file_->readAt(offset, buffer, size, got);
  }
  db::Status writeAt(uint64_t offset, const void* data, size_t size) override {
    if (owner_.failWrites) return db::Status::error(db::code::kWrite, "Cannot write a temporary file: No space left on device (injected)");
    return file_->writeAt(offset, data, size);
  }
  db::Status flush() override { return file_->flush(); }
  db::Status resize(uint64_t length) override { return file_->resize(length); }
  db::Status size(uint64_t* length) override { return file_->size(length); }
  db::Status tryLock(bool* acquired) override { return file_->tryLock(acquired); }
  bool isAt(const std::string& path) override { return file_->isAt(path); }
  void close() override {
    if (closed_) return;
    closed_ = true;
    --owner_.live;
    file_->close();
  }

 private:
  std::unique_ptr<File> file_;
  TemporaryFiles& owner_;
  bool closed_ = false;
};

}  // namespace

db::Status TemporaryFiles::createTemporary(std::unique_ptr<db::pagestore::File>& out) {
  std::unique_ptr<db::pagestore::File> file;
  DB_RETURN_IF_ERROR(base_.createTemporary(file));
  ++made;
  ++live;
  out = std::make_unique<WatchedFile>(std::move(file), *this);
  return db::Status::ok();
}

}  // namespace dbtest
