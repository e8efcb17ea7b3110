// Reading a table leaf from its image: the check a page read for a leaf passes, its entries in
// order, and the fields of an entry (of a page, or the short image of a summary entry, which
// begins as the entry does). The walker, the summaries and the parallel scan all read leaves
// this way, so only the tree knows how a leaf lies in its page.
#pragma once

#include <cstdint>
#include <string_view>

#include "db/pagestore/PageLayout.h"

namespace db::tree {

// One entry of a leaf.
class LeafEntry {
 public:
  explicit LeafEntry(std::string_view bytes) : bytes_(bytes) {}
  std::string_view bytes() const { return bytes_; }
  bool live() const { return status() == format::kLive; }
  uint8_t status() const { return pagestore::page::status(start()); }
  uint32_t rowId() const { return pagestore::page::rowId(start()); }

 private:
  const uint8_t* start() const { return reinterpret_cast<const uint8_t*>(bytes_.data()); }
  std::string_view bytes_;
};

// The entry at `offset` of a page image's data area.
inline std::string_view entryAt(const uint8_t* image, uint32_t offset) {
  const uint8_t* entry = pagestore::page::data(image) + offset;
  return std::string_view(reinterpret_cast<const char*>(entry), pagestore::page::entryLength(entry));
}

// The entries of a page image that passed the page check, in order: `for (LeafEntry entry :
// LeafEntries(image))`.
class LeafEntries {
 public:
  class Iterator {
   public:
    Iterator(const uint8_t* image, uint32_t offset) : image_(image), offset_(offset) {}
    LeafEntry operator*() const { return LeafEntry(entryAt(image_, offset_)); }
    Iterator& operator++() {
      offset_ += pagestore::page::entryLength(pagestore::page::data(image_) + offset_);
      return *this;
    }
    bool operator!=(const Iterator& other) const { return offset_ < other.offset_; }
    uint32_t offset() const { return offset_; }  // of the entry in the data area

   private:
    const uint8_t* image_;
    uint32_t offset_;
  };

  explicit LeafEntries(const uint8_t* image) : image_(image) {}
  Iterator begin() const { return Iterator(image_, 0); }
  Iterator end() const { return Iterator(image_, pagestore::page::used(image_)); }
  uint32_t count() const {
    uint32_t entries = 0;
    for (Iterator at = begin(); at != end(); ++at) ++entries;
    return entries;
  }

 private:
  const uint8_t* image_;
};

// What a page read for a leaf of a table tree turned out to be.
enum class LeafCheck {
  TableLeaf,
  Interior,  // an interior page where the tree's leaves lie (a tree no sound writer makes)
};

// Checks the image of page `number`, of a file of `pageCount` pages, read where a table tree
// has a leaf: as a first read checks a page, and that its kind belongs in a table tree.
Status checkTableLeaf(const uint8_t* image, uint32_t number, uint32_t pageCount, LeafCheck* found);
// The kind part of that check alone, for a page that passed the first read's check already
// (any page the page cache holds).
Status checkTableLeafKind(const uint8_t* image, uint32_t number, LeafCheck* found);

// Whether the leaf's first read would purge nothing, so that what is read of it in place is
// what the page stays (and a summary made of it holds while nothing changes).
inline bool readsAsItStays(const uint8_t* image, uint32_t transaction) {
  return !pagestore::page::hasPurgeable(image, transaction);
}

}  // namespace db::tree
