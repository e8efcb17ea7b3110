// Summaries of table leaf pages. A summary lists the entries of one page — where each lies in
// the data area and a short image of it: the entry header (length, status, transaction, row
// ID) and those of its items whose values are short, followed by the ids of the columns whose
// items were left out — so that a scan that needs only short columns can walk the page
// without reading it. What a summary holds, and how it is read, is the table trees' business
// (tree/Summaries.h); the file keeps them as bytes, one record per page in one arena.
//
// Invariants: a summary is made only of a page that has not changed in the current write
// transaction, and the file drops it as soon as the page is marked changed; so a summary the
// store holds describes its page as the cache holds it or, once it is no longer cached, as
// the file does. Each summary kept gets a stamp never given before: a copy taken with its
// stamp is still true while the store shows that stamp for the page. The summaries kept take
// at most a budget of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace db::pagestore {

class SummaryStore {
 public:
  explicit SummaryStore(size_t budget) : budget_(budget) {}

  // The summary of `page` and its stamp; empty (stamp 0) when there is none.
  std::string_view find(uint32_t page) const;
  uint64_t stamp(uint32_t page) const { return page < pages_.size() ? pages_[page].stamp : 0; }
  // Keeps a summary of `page` when the budget has room for it.
  void keep(uint32_t page, std::string_view summary);
  // The page changed: its summary is no longer true.
  void drop(uint32_t page);
  void clear();

 private:
  struct Slot {
    uint32_t start = 0;
    uint32_t size = 0;
    uint64_t stamp = 0;  // 0: no summary
  };
  void compact();  // squeezes out the bytes of dropped summaries

  std::vector<Slot> pages_;
  std::string arena_;
  size_t live_ = 0;  // bytes of the arena still in use
  uint64_t lastStamp_ = 0;
  size_t budget_;
};

}  // namespace db::pagestore
