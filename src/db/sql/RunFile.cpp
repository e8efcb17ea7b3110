// Temporary run files; see RunFile.h.
#include "db/sql/RunFile.h"

#include <cstring>

namespace db::sql {

namespace {

constexpr size_t kWriteBuffer = 1 << 20;

// A failure of the file layer, which names the file and the system's reason, as the sort's.
Status sortFileError(const Status& cause) {
  return Status::error(cause.code(), "Unable to use a temporary sort file: " + cause.message());
}

}  // namespace

RunFile::~RunFile() {
  if (file_) file_->close();
}

Status RunFile::create() {
  Status created = pagestore::fileSystem().createTemporary(file_);
  if (!created) return sortFileError(created);
  buffer_.reserve(kWriteBuffer);
  return Status::ok();
}

Status RunFile::write(std::string_view record) {
  const uint32_t length = uint32_t(record.size());
  if (buffer_.size() + sizeof length + record.size() > kWriteBuffer) DB_RETURN_IF_ERROR(flush());
  const char* lengthBytes = reinterpret_cast<const char*>(&length);
  buffer_.insert(buffer_.end(), lengthBytes, lengthBytes + sizeof length);
  buffer_.insert(buffer_.end(), record.begin(), record.end());
  size_ += sizeof length + record.size();
  return Status::ok();
}

Status RunFile::flush() {
  if (buffer_.empty()) return Status::ok();
  Status written = file_->writeAt(flushed_, buffer_.data(), buffer_.size());
  if (!written) return sortFileError(written);
  flushed_ += buffer_.size();
  buffer_.clear();
  return Status::ok();
}

RunReader::RunReader(const RunFile& file, const Run& run, size_t bufferSize)
    : file_(&file.file()), position_(run.offset), end_(run.end), buffer_(bufferSize) {}

Status RunReader::fill(size_t wanted) {
  if (filled_ - at_ >= wanted) return Status::ok();
  std::memmove(buffer_.data(), buffer_.data() + at_, filled_ - at_);
  filled_ -= at_;
  at_ = 0;
  if (buffer_.size() < wanted) buffer_.resize(wanted);
  while (filled_ < wanted) {
    const size_t room = std::min<uint64_t>(buffer_.size() - filled_, end_ - position_);
    size_t got = 0;
    Status read = room == 0 ? Status::ok() : file_->readAt(position_, buffer_.data() + filled_, room, &got);
    if (!read) return sortFileError(read);
    if (got == 0) return sortFileError(Status::error(code::kRead, "a run ends inside a record"));
    filled_ += got;
    position_ += got;
  }
  return Status::ok();
}

Status RunReader::next(std::string_view* record, bool* found) {
  *found = at_ < filled_ || position_ < end_;
  if (!*found) return Status::ok();
  uint32_t length = 0;
  DB_RETURN_IF_ERROR(fill(sizeof length));
  std::memcpy(&length, buffer_.data() + at_, sizeof length);
  at_ += sizeof length;
  DB_RETURN_IF_ERROR(fill(length));
  *record = std::string_view(buffer_.data() + at_, length);
  at_ += length;
  return Status::ok();
}

}  // namespace db::sql
