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
// the file does, and a copy of it is still true while the store holds the same bytes for the
// page. The summaries kept take at most a budget of bytes, allocated once; the store takes
// four bytes more per page of the file.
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

  // The summary of `page`; empty when there is none.
  std::string_view find(uint32_t page) const;
  // Keeps a summary of `page` when the budget has room for it.
  void keep(uint32_t page, std::string_view summary);
  // The page changed: its summary is no longer true.
  void drop(uint32_t page);
  void clear();
  // The file has this many pages: the place for their summaries is made at once.
  void expectPages(size_t pages);

 private:
  static constexpr size_t kRecordHead = 2;  // a u16 size before each summary in the arena
  void compact();  // squeezes out the bytes of dropped summaries

  std::vector<uint32_t> start_;  // by page: where its record begins in the arena, plus one; 0: none
  std::string arena_;
  size_t live_ = 0;  // bytes of the arena still in use
  size_t budget_;
};

}  // namespace db::pagestore
