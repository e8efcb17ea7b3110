// Keeping page summaries; see PageSummary.h.
#include "db/pagestore/PageSummary.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "db/pagestore/Bytes.h"

namespace db::pagestore {

namespace {

size_t recordSize(const std::string& arena, uint32_t start) {
  return bytes::get16(reinterpret_cast<const uint8_t*>(arena.data()) + start);
}

}  // namespace

std::string_view SummaryStore::find(uint32_t page) const {
  if (page >= start_.size() || start_[page] == 0) return {};
  const uint32_t start = start_[page] - 1;
  return std::string_view(arena_).substr(start + kRecordHead, recordSize(arena_, start));
}

void SummaryStore::keep(uint32_t page, std::string_view summary) {
  if (!summary.empty() && find(page) == summary) return;  // kept already
  drop(page);
  const size_t record = kRecordHead + summary.size();
  if (summary.empty() || summary.size() > 0xFFFF || live_ + record > budget_) return;
  if (arena_.capacity() < budget_) arena_.reserve(budget_);
  if (arena_.size() + record > budget_) {
    // Squeezing out dropped summaries costs a pass over every page: only worth it for room
    // that many more summaries take.
    if (arena_.size() - live_ < budget_ / 8) return;
    compact();
  }
  if (page >= start_.size()) start_.resize(size_t(page) + 1 + start_.size() / 2);
  start_[page] = uint32_t(arena_.size()) + 1;
  uint8_t head[kRecordHead];
  bytes::put16(head, uint16_t(summary.size()));
  arena_.append(reinterpret_cast<const char*>(head), kRecordHead);
  arena_.append(summary);
  live_ += record;
}

void SummaryStore::drop(uint32_t page) {
  if (page >= start_.size() || start_[page] == 0) return;
  live_ -= kRecordHead + recordSize(arena_, start_[page] - 1);
  start_[page] = 0;
}

void SummaryStore::expectPages(size_t pages) {
  if (pages > start_.size()) start_.resize(pages);
}

// In place: the records move down in the order they lie in the arena.
void SummaryStore::compact() {
  std::vector<std::pair<uint32_t, uint32_t>> records;  // (start + 1, page)
  for (uint32_t page = 0; page < start_.size(); ++page)
    if (start_[page] != 0) records.emplace_back(start_[page], page);
  std::sort(records.begin(), records.end());
  size_t end = 0;
  for (const auto& [start, page] : records) {
    const size_t record = kRecordHead + recordSize(arena_, start - 1);
    std::memmove(arena_.data() + end, arena_.data() + start - 1, record);
    start_[page] = uint32_t(end) + 1;
    end += record;
  }
  arena_.resize(end);
}

void SummaryStore::clear() {
  start_ = {};
  arena_ = {};
  live_ = 0;
}

}  // namespace db::pagestore
