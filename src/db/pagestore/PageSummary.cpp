// Keeping page summaries; see PageSummary.h.
#include "db/pagestore/PageSummary.h"

namespace db::pagestore {

std::string_view SummaryStore::find(uint32_t page) const {
  if (page >= pages_.size() || pages_[page].stamp == 0) return {};
  return std::string_view(arena_).substr(pages_[page].start, pages_[page].size);
}

void SummaryStore::keep(uint32_t page, std::string_view summary) {
  drop(page);
  if (summary.empty() || live_ + summary.size() > budget_) return;
  if (arena_.size() + summary.size() > budget_) compact();
  if (page >= pages_.size()) pages_.resize(size_t(page) + 1 + pages_.size() / 2);
  pages_[page] = {uint32_t(arena_.size()), uint32_t(summary.size()), ++lastStamp_};
  arena_.append(summary);
  live_ += summary.size();
}

void SummaryStore::drop(uint32_t page) {
  if (page >= pages_.size() || pages_[page].stamp == 0) return;
  live_ -= pages_[page].size;
  pages_[page] = {};
}

void SummaryStore::compact() {
  std::string kept;
  kept.reserve(live_);
  for (Slot& slot : pages_) {
    if (slot.stamp == 0) continue;
    const uint32_t start = uint32_t(kept.size());
    kept.append(arena_, slot.start, slot.size);
    slot.start = start;
  }
  arena_ = std::move(kept);
}

void SummaryStore::clear() {
  pages_.clear();
  arena_.clear();
  live_ = 0;
}

}  // namespace db::pagestore
