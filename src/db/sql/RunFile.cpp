// Temporary run files; see RunFile.h.
#include "db/sql/RunFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace db::sql {

namespace {

constexpr size_t kWriteBuffer = 1 << 20;

Status fileError(const std::string& what) {
  return Status::error(db::code::kWrite, "Unable to " + what + " a temporary sort file");
}

}  // namespace

RunFile::~RunFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (!path_.empty()) ::unlink(path_.c_str());
}

Status RunFile::create() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) folder = "/tmp";
  std::string pattern = (folder / "clipnest-sort-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  descriptor_ = ::mkstemp(name.data());
  if (descriptor_ < 0) return fileError("create");
  path_ = name.data();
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
  for (size_t done = 0; done < buffer_.size();) {
    const ssize_t n = ::pwrite(descriptor_, buffer_.data() + done, buffer_.size() - done, off_t(flushed_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fileError("write");
    done += size_t(n);
  }
  flushed_ += buffer_.size();
  buffer_.clear();
  return Status::ok();
}

RunReader::RunReader(const RunFile& file, const Run& run, size_t bufferSize)
    : descriptor_(file.descriptor()), position_(run.offset), end_(run.end), buffer_(bufferSize) {}

Status RunReader::fill(size_t wanted) {
  if (filled_ - at_ >= wanted) return Status::ok();
  std::memmove(buffer_.data(), buffer_.data() + at_, filled_ - at_);
  filled_ -= at_;
  at_ = 0;
  if (buffer_.size() < wanted) buffer_.resize(wanted);
  while (filled_ < wanted) {
    const size_t room = std::min<uint64_t>(buffer_.size() - filled_, end_ - position_);
    if (room == 0) return fileError("read");  // the run ends inside a record
    const ssize_t n = ::pread(descriptor_, buffer_.data() + filled_, room, off_t(position_));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fileError("read");
    filled_ += size_t(n);
    position_ += uint64_t(n);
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
