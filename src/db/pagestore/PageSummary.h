// Summaries of table leaf pages. A summary lists the entries of one page — where each lies in
// the data area and a short image of it: the entry header (length, status, transaction, row
// ID) and those of its items whose values are short, followed by the ids of the columns whose
// items were left out — so that a scan that needs only short columns can walk the page
// without reading it. Which items are short, and how the images are read, is the table trees'
// business (tree/Summaries.h); the file only keeps the summaries.
//
// Invariants: a summary is made only of a page that has not changed in the current write
// transaction, and the file drops it (clearing `valid`, for holders) as soon as the page is
// marked changed; so a valid summary describes its page as the cache holds it or, once it is
// no longer cached, as the file does. The summaries kept stay within a budget of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace db::pagestore {

struct PageSummary {
  struct Entry {
    uint32_t offset;  // of the entry in the page's data area
    uint32_t image;   // of its short image in `images`
  };
  uint32_t used = 0;  // the page's used bytes
  std::vector<Entry> entries;
  std::string images;
  bool valid = true;

  size_t bytes() const { return sizeof *this + entries.size() * sizeof(Entry) + images.size(); }
};

// The summaries of one file's pages, by page number.
class SummaryStore {
 public:
  explicit SummaryStore(size_t budget) : budget_(budget) {}

  std::shared_ptr<const PageSummary> find(uint32_t page) const {
    return page < byPage_.size() ? byPage_[page] : nullptr;
  }
  // Keeps a summary of `page` when the budget has room for it.
  void keep(uint32_t page, std::shared_ptr<PageSummary> summary);
  // The page changed: its summary is no longer valid.
  void drop(uint32_t page);
  void clear();

 private:
  std::vector<std::shared_ptr<PageSummary>> byPage_;
  size_t bytes_ = 0;
  size_t budget_;
};

}  // namespace db::pagestore
