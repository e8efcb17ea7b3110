// The ORDER BY sorter; see Sorter.h.
#include "db/sql/Sorter.h"

#include <algorithm>

namespace db::sql {

// Merges sorted runs of one file: each step gives the least head row, the earliest run's
// on a tie.
class Sorter::Merge {
 public:
  Merge(size_t fieldCount, const std::vector<SortKey>& keys) : fieldCount_(fieldCount), keys_(keys) {}

  Status open(const RunFile& file, const Run* runs, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      readers_.push_back(std::make_unique<RunReader>());
      heads_.emplace_back(fieldCount_);
      live_.push_back(false);
      DB_RETURN_IF_ERROR(readers_.back()->open(file, runs[i]));
      bool found = false;
      DB_RETURN_IF_ERROR(readers_.back()->read(heads_.back(), &found));
      live_.back() = found;
    }
    return Status::ok();
  }

  Status next(Row& out, bool* found) {
    size_t least = heads_.size();
    for (size_t i = 0; i < heads_.size(); ++i) {
      if (live_[i] && (least == heads_.size() || compareRows(heads_[i], heads_[least], keys_) < 0)) least = i;
    }
    *found = least < heads_.size();
    if (!*found) return Status::ok();
    std::swap(out, heads_[least]);
    bool more = false;
    DB_RETURN_IF_ERROR(readers_[least]->read(heads_[least], &more));
    live_[least] = more;
    return Status::ok();
  }

 private:
  size_t fieldCount_;
  const std::vector<SortKey>& keys_;
  std::vector<std::unique_ptr<RunReader>> readers_;
  std::vector<Row> heads_;
  std::vector<bool> live_;
};

Sorter::Sorter(size_t fieldCount, std::vector<SortKey> keys, size_t budget)
    : fieldCount_(fieldCount), keys_(std::move(keys)), budget_(budget), current_(fieldCount) {}

Sorter::~Sorter() = default;

// A value is counted with its bytes and four bytes for its type and length, so that rows of
// empty values are counted too.
size_t Sorter::sizeOf(const Row& row) {
  size_t size = 0;
  for (const Value& value : row) size += value.bytes.size() + 4;
  return size;
}

Status Sorter::add(Row row) {
  size_t size = sizeOf(row);
  largestRow_ = std::max(largestRow_, size);
  if (!list_.empty() && listSize_ + size > budget_) DB_RETURN_IF_ERROR(writeRun());
  listSize_ += size;
  list_.push_back(std::move(row));
  return Status::ok();
}

void Sorter::sortList() {
  std::stable_sort(list_.begin(), list_.end(), [&](const Row& a, const Row& b) { return compareRows(a, b, keys_) < 0; });
}

Status Sorter::writeRun() {
  if (!file_) {
    file_ = std::make_unique<RunFile>();
    DB_RETURN_IF_ERROR(file_->create());
  }
  sortList();
  runs_.push_back({file_->size(), list_.size()});
  for (const Row& row : list_) DB_RETURN_IF_ERROR(file_->write(row));
  list_.clear();
  listSize_ = 0;
  return Status::ok();
}

Status Sorter::mergePass(size_t fanIn) {
  DB_RETURN_IF_ERROR(file_->flush());
  auto merged = std::make_unique<RunFile>();
  DB_RETURN_IF_ERROR(merged->create());
  std::vector<Run> mergedRuns;
  Row row(fieldCount_);
  for (size_t first = 0; first < runs_.size(); first += fanIn) {
    Merge merge(fieldCount_, keys_);
    DB_RETURN_IF_ERROR(merge.open(*file_, &runs_[first], std::min(fanIn, runs_.size() - first)));
    Run run{merged->size(), 0};
    for (bool found = true;;) {
      DB_RETURN_IF_ERROR(merge.next(row, &found));
      if (!found) break;
      DB_RETURN_IF_ERROR(merged->write(row));
      ++run.rows;
    }
    mergedRuns.push_back(run);
  }
  file_ = std::move(merged);  // the file of the previous pass is removed here
  runs_ = std::move(mergedRuns);
  return Status::ok();
}

Status Sorter::finish() {
  if (runs_.empty()) {  // every row fitted: the list is the result
    sortList();
    return Status::ok();
  }
  if (!list_.empty()) DB_RETURN_IF_ERROR(writeRun());
  // The merge holds one row of each run it reads: as many runs as the budget allows.
  size_t fanIn = std::clamp<size_t>(budget_ / largestRow_, 2, 64);
  while (runs_.size() > fanIn) DB_RETURN_IF_ERROR(mergePass(fanIn));
  DB_RETURN_IF_ERROR(file_->flush());
  merge_ = std::make_unique<Merge>(fieldCount_, keys_);
  return merge_->open(*file_, runs_.data(), runs_.size());
}

Status Sorter::next(bool* found) {
  if (merge_) return merge_->next(current_, found);
  *found = nextInList_ < list_.size();
  if (*found) current_ = std::move(list_[nextInList_++]);
  return Status::ok();
}

}  // namespace db::sql
