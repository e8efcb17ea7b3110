// The spilled pages of a write transaction; see SpillFile.h.
#include "db/pagestore/SpillFile.h"

#include "db/pagestore/Format.h"

namespace db::pagestore {

namespace {

uint64_t slotOffset(uint64_t slot) { return slot * format::kPageSize; }

}  // namespace

Status SpillFile::put(uint32_t number, const uint8_t* image, size_t changedIndex, uint64_t savepoint) {
  if (!file_) DB_RETURN_IF_ERROR(fileSystem().createTemporary(file_));
  const bool reused = !freeSlots_.empty();
  const SpilledPage page{changedIndex, savepoint, reused ? freeSlots_.back() : slots_};
  DB_RETURN_IF_ERROR(write(page, image));
  if (reused) {
    freeSlots_.pop_back();
  } else {
    ++slots_;
  }
  pages_[number] = page;
  return Status::ok();
}

Status SpillFile::write(const SpilledPage& page, const uint8_t* image) {
  return file_->writeAt(slotOffset(page.slot), image, format::kPageSize);
}

Status SpillFile::read(const SpilledPage& page, uint8_t* image) const {
  size_t got = 0;
  DB_RETURN_IF_ERROR(file_->readAt(slotOffset(page.slot), image, format::kPageSize, &got));
  if (got != format::kPageSize)
    return Status::error(code::kRead, "A changed page could not be read back in full from its temporary file");
  return Status::ok();
}

void SpillFile::drop(uint32_t number) {
  const auto found = pages_.find(number);
  if (found == pages_.end()) return;
  freeSlots_.push_back(found->second.slot);
  pages_.erase(found);
}

void SpillFile::clear() {
  pages_.clear();
  freeSlots_.clear();
  slots_ = 0;
  if (file_) file_->close();
  file_.reset();
}

}  // namespace db::pagestore
