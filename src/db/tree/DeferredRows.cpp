// Deferred rows in memory and, past the memory limit, in a temporary file.
#include "db/tree/DeferredRows.h"

#include <algorithm>
#include <cstring>

#include "db/pagestore/Limits.h"

namespace db::tree {

namespace {

void appendRecord(std::string& out, std::string_view image) {
  uint32_t length = uint32_t(image.size());
  out.append(reinterpret_cast<const char*>(&length), sizeof length);
  out.append(image);
}

// Hands out the whole records at the front of `records` (length, image, length, image ...);
// *consumed tells how many bytes they took (a record cut at the end is left).
Status handOut(std::string_view records, const std::function<Status(std::string_view)>& each, size_t* consumed) {
  *consumed = 0;
  while (records.size() - *consumed >= sizeof(uint32_t)) {
    uint32_t length;
    std::memcpy(&length, records.data() + *consumed, sizeof length);
    if (records.size() - *consumed - sizeof length < length) break;
    DB_RETURN_IF_ERROR(each(records.substr(*consumed + sizeof length, length)));
    *consumed += sizeof length + length;
  }
  return Status::ok();
}

}  // namespace

Status DeferredRows::append(std::string_view image) {
  if (memoryLimit_ == 0) memoryLimit_ = std::max<size_t>(1, limits().deferredRowBytes);
  size_t before = buffer_.size();
  appendRecord(buffer_, image);
  Status status = buffer_.size() >= memoryLimit_ ? spill() : Status::ok();
  if (!status) buffer_.resize(before);  // a row that could not be kept is not kept at all
  return status;
}

void DeferredRows::truncate(size_t size) {
  if (size >= this->size()) return;
  if (size >= fileSize_) {
    buffer_.resize(size - size_t(fileSize_));
  } else {
    fileSize_ = size;  // the file's bytes past it are written over by the next spill
    buffer_.clear();
  }
}

Status DeferredRows::spill() {
  if (!file_) DB_RETURN_IF_ERROR(pagestore::fileSystem().createTemporary(file_));
  DB_RETURN_IF_ERROR(file_->writeAt(fileSize_, buffer_.data(), buffer_.size()));
  fileSize_ += buffer_.size();
  buffer_.clear();
  return Status::ok();
}

Status DeferredRows::drain(const std::function<Status(std::string_view)>& each) {
  std::string memory = std::move(buffer_);
  buffer_.clear();
  std::unique_ptr<pagestore::File> file = std::move(file_);
  uint64_t fileSize = fileSize_;
  fileSize_ = 0;
  // The file holds whole records; it is read back a piece at a time, and a record cut at
  // a piece's end waits for the next piece.
  std::string piece;
  size_t consumed = 0;
  for (uint64_t offset = 0; offset < fileSize;) {
    size_t start = piece.size();
    size_t want = size_t(std::min<uint64_t>(memoryLimit_, fileSize - offset));
    piece.resize(start + want);
    size_t got = 0;
    DB_RETURN_IF_ERROR(file->readAt(offset, piece.data() + start, want, &got));
    if (got != want) return Status::error(code::kRead, "The deferred rows could not be read back in full");
    offset += want;
    DB_RETURN_IF_ERROR(handOut(piece, each, &consumed));
    piece.erase(0, consumed);
  }
  DB_RETURN_IF_ERROR(handOut(memory, each, &consumed));
  if (!piece.empty() || consumed != memory.size()) return Status::error(code::kRead, "A deferred row was cut short");
  return Status::ok();
}

}  // namespace db::tree
