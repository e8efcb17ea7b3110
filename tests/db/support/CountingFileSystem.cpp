// The counting file system; see CountingFileSystem.h.
#include "support/CountingFileSystem.h"

#include <gtest/gtest.h>

namespace dbtest {

namespace {

class CountedFile final : public db::pagestore::File {
 public:
  CountedFile(std::unique_ptr<File> file, CountingFileSystem& owner) : file_(std::move(file)), owner_(owner) {}
  db::Status readAt(uint64_t offset, void* buffer, size_t size, size_t* got) override {
    const uint64_t counted = ++owner_.reads;
    if ((owner_.failFromRead != 0 && counted >= owner_.failFromRead) ||
        (owner_.failFromOffset != 0 && offset + size > owner_.failFromOffset))
      return db::Status::error(db::code::kRead, "Cannot read: Input/output error (injected)");
    return file_->readAt(offset, buffer, size, got);
  }
  db::Status writeAt(uint64_t offset, const void* data, size_t size) override { return file_->writeAt(offset, data, size); }
  db::Status flush() override { return file_->flush(); }
  db::Status resize(uint64_t length) override { return file_->resize(length); }
  db::Status size(uint64_t* length) override { return file_->size(length); }
  db::Status tryLock(bool* acquired) override { return file_->tryLock(acquired); }
  bool isAt(const std::string& path) override { return file_->isAt(path); }
  void close() override { file_->close(); }
  bool cached(uint64_t offset, size_t length) override {
    return owner_.cached ? *owner_.cached : file_->cached(offset, length);
  }
  const uint8_t* map(uint64_t offset, size_t length) override {
    return owner_.maps ? file_->map(offset, length) : nullptr;
  }
  void unmap(const uint8_t* address, size_t length) override { file_->unmap(address, length); }

 private:
  std::unique_ptr<File> file_;
  CountingFileSystem& owner_;
};

}  // namespace

db::Status CountingFileSystem::open(const std::string& path, db::pagestore::OpenMode mode,
                                    std::unique_ptr<db::pagestore::File>& out) {
  std::unique_ptr<db::pagestore::File> file;
  DB_RETURN_IF_ERROR(base_.open(path, mode, file));
  out = std::make_unique<CountedFile>(std::move(file), *this);
  return db::Status::ok();
}

db::Status CountingFileSystem::createTemporary(std::unique_ptr<db::pagestore::File>& out) {
  return base_.createTemporary(out);
}

db::Status CountingFileSystem::remove(const std::string& path) { return base_.remove(path); }

db::Status CountingFileSystem::rename(const std::string& from, const std::string& to) { return base_.rename(from, to); }

db::Status CountingFileSystem::exists(const std::string& path, bool* found) { return base_.exists(path, found); }

db::Status CountingFileSystem::syncDirectoryOf(const std::string& path) { return base_.syncDirectoryOf(path); }

// The file is opened in the body, after the members counting and installed are built, so the open
// already goes through the counter. Being declared last, file is also destroyed first.
CountedDatabase::CountedDatabase(const std::string& path, size_t cachePages) {
  db::OpenError error;
  file = db::pagestore::DatabaseFile::open(path, error);
  EXPECT_TRUE(file) << error.message;
  if (file) file->setCacheLimit(cachePages);
}

}  // namespace dbtest
