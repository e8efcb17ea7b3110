// Keeping page summaries; see PageSummary.h.
#include "db/pagestore/PageSummary.h"

namespace db::pagestore {

void SummaryStore::keep(uint32_t page, std::shared_ptr<PageSummary> summary) {
  drop(page);
  if (bytes_ + summary->bytes() > budget_) return;
  if (page >= byPage_.size()) byPage_.resize(size_t(page) + 1 + byPage_.size() / 2);
  bytes_ += summary->bytes();
  byPage_[page] = std::move(summary);
}

void SummaryStore::drop(uint32_t page) {
  if (page >= byPage_.size() || !byPage_[page]) return;
  bytes_ -= byPage_[page]->bytes();
  byPage_[page]->valid = false;
  byPage_[page].reset();
}

void SummaryStore::clear() {
  for (auto& summary : byPage_) {
    if (summary) summary->valid = false;
  }
  byPage_.clear();
  bytes_ = 0;
}

}  // namespace db::pagestore
