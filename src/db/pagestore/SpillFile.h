// The changed pages of a write transaction that the page cache let go of past its budget
// (Limits::changedPageBytes): their images in a temporary file of the file layer (never in
// the database before its commit), each in a slot of its own, found by page number. Each also
// keeps what the cache knew of it, so that it comes back as it went: its place in the order
// the pages were changed and the statement savepoint that holds its earlier state.
//
// A page comes back into the cache when it is used again (and then leaves the file), is
// read by a commit straight from its slot, and is dropped when a statement or the
// transaction puts it back. The file is made at the first page that goes there and closed
// (removed) when the transaction ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "db/pagestore/Status.h"
#include "db/pagestore/FileLayer.h"

namespace db::pagestore {

struct SpilledPage {
  size_t changedIndex = 0;  // as CachedPage::changedIndex
  uint64_t savepoint = 0;   // as CachedPage::savepoint
  uint64_t slot = 0;
};

class SpillFile {
 public:
  const SpilledPage* find(uint32_t number) const {
    const auto found = pages_.find(number);
    return found == pages_.end() ? nullptr : &found->second;
  }
  bool empty() const { return pages_.empty(); }
  size_t size() const { return pages_.size(); }
  const std::unordered_map<uint32_t, SpilledPage>& pages() const { return pages_; }

  // Writes the image of page `number`, which the file does not hold, in a free slot.
  Status put(uint32_t number, const uint8_t* image, size_t changedIndex, uint64_t savepoint);
  Status read(const SpilledPage& page, uint8_t* image) const;
  Status write(const SpilledPage& page, const uint8_t* image);  // over its slot
  void drop(uint32_t number);  // its slot is free for another page
  void clear();                // every page, and the file

 private:
  std::unique_ptr<File> file_;
  std::unordered_map<uint32_t, SpilledPage> pages_;
  std::vector<uint64_t> freeSlots_;
  uint64_t slots_ = 0;  // made in the file so far
};

}  // namespace db::pagestore
