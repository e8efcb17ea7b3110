// The ORDER BY sorter; see Sorter.h.
//
// A record is a host-order u32 key length, the key, then per field its type code, a
// host-order u32 length and its bytes. In memory each record follows its own u32 length.
#include "db/sql/Sorter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "db/sql/SortKeys.h"

namespace db::sql {

namespace {

constexpr size_t kReadBuffer = 64 << 10;

uint32_t lengthAt(const char* at) {
  uint32_t length;
  std::memcpy(&length, at, sizeof length);
  return length;
}

std::string_view keyOf(std::string_view record) { return record.substr(4, lengthAt(record.data())); }

// Write a length, or bytes, at `at`; return the place after them.
char* putLength(char* at, uint32_t length) {
  std::memcpy(at, &length, sizeof length);
  return at + sizeof length;
}
char* putBytes(char* at, std::string_view bytes) {
  if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
  return at + bytes.size();
}

}  // namespace

// Merges sorted runs of one file: each step gives the record with the least key, the
// earliest run's on a tie. A heap of the runs' head records, ordered by key and run.
class Sorter::Merge {
 public:
  Status open(const RunFile& file, const Run* runs, size_t count, size_t bufferSize) {
    for (size_t i = 0; i < count; ++i) {
      readers_.emplace_back(file, runs[i], bufferSize);
      heads_.emplace_back();
      DB_RETURN_IF_ERROR(pushNext(i));
    }
    return Status::ok();
  }

  // The next record in order; it stays valid until the next call.
  Status next(std::string_view* record, bool* found) {
    if (taken_ < readers_.size()) DB_RETURN_IF_ERROR(pushNext(taken_));
    taken_ = readers_.size();
    *found = !heap_.empty();
    if (!*found) return Status::ok();
    std::pop_heap(heap_.begin(), heap_.end(), later_);
    taken_ = heap_.back();
    heap_.pop_back();
    *record = heads_[taken_];
    return Status::ok();
  }

 private:
  Status pushNext(size_t run) {
    bool more = false;
    DB_RETURN_IF_ERROR(readers_[run].next(&heads_[run], &more));
    if (!more) return Status::ok();
    heap_.push_back(run);
    std::push_heap(heap_.begin(), heap_.end(), later_);
    return Status::ok();
  }

  // Heap order: the top is the least key, the earliest run on a tie.
  struct Later {
    const std::vector<std::string_view>* heads;
    bool operator()(size_t a, size_t b) const {
      const int order = keyOf((*heads)[a]).compare(keyOf((*heads)[b]));
      return order != 0 ? order > 0 : a > b;
    }
  };

  std::vector<RunReader> readers_;
  std::vector<std::string_view> heads_;
  std::vector<size_t> heap_;
  size_t taken_ = SIZE_MAX;  // the run whose head was given last: it moves on at the next step
  Later later_{&heads_};
};

Sorter::Sorter(size_t fieldCount, std::vector<SortKey> keys, size_t budget)
    : keys_(std::move(keys)), budget_(budget), current_(fieldCount) {}

Sorter::~Sorter() = default;

Status Sorter::add(const std::vector<tree::ColumnView>& fields) {
  key_.clear();
  appendSortKey(key_, fields, keys_);
  size_t length = 4 + key_.size();
  for (const tree::ColumnView& field : fields) length += 5 + field.bytes.size();
  largestRecord_ = std::max(largestRecord_, length);
  if (!list_.empty() && records_.size() + 4 + length > budget_) DB_RETURN_IF_ERROR(writeRun());
  noteOrder(key_);
  // Room for a budget's records at once: no copy as they grow (pages are touched only as used).
  if (records_.capacity() < budget_) records_.reserve(budget_ + kReadBuffer);
  const size_t start = records_.size();
  records_.resize(start + 4 + length);
  char* at = putLength(records_.data() + start, uint32_t(length));
  at = putLength(at, uint32_t(key_.size()));
  at = putBytes(at, key_);
  for (const tree::ColumnView& field : fields) {
    *at++ = char(field.type);
    at = putLength(at, uint32_t(field.bytes.size()));
    at = putBytes(at, field.bytes);
  }
  list_.push_back(uint32_t(start));
  return Status::ok();
}

std::string_view Sorter::recordAt(uint32_t offset) const {
  return std::string_view(records_).substr(offset + 4, lengthAt(records_.data() + offset));
}

void Sorter::noteOrder(std::string_view key) {
  if (list_.empty()) {
    ascending_ = descending_ = true;
    ties_ = false;
  }
  if (list_.empty() && runs_.empty()) return;  // the first record
  if (list_.empty()) {  // the first record after a run: on from the run's last
    const int order = key.compare(lastKeyOfRuns_);
    runsInOrder_ &= order >= 0;
    runsInReverse_ &= order < 0;  // no key shared by two runs: each run's rows stay together
    return;
  }
  const int order = key.compare(keyOf(recordAt(list_.back())));
  ascending_ &= order >= 0;
  descending_ &= order <= 0;
  ties_ |= order == 0;
}

void Sorter::sortList() {
  if (ascending_) return;  // the rows came in order (a walk of the tree in key order, say)
  if (descending_) {
    // The stable sort of rows that came in reverse order: from the last to the first, rows
    // with equal keys kept in the order they came.
    std::reverse(list_.begin(), list_.end());
    for (auto tie = list_.begin(); ties_ && tie != list_.end();) {
      const std::string_view key = keyOf(recordAt(*tie));
      auto end = std::find_if(tie + 1, list_.end(), [&](uint32_t offset) { return keyOf(recordAt(offset)) != key; });
      std::reverse(tie, end);
      tie = end;
    }
    return;
  }
  std::sort(list_.begin(), list_.end(), [this](uint32_t a, uint32_t b) {
    const int order = keyOf(recordAt(a)).compare(keyOf(recordAt(b)));
    return order != 0 ? order < 0 : a < b;  // records lie in the order they came
  });
}

Status Sorter::writeRun() {
  if (!file_) {
    file_ = std::make_unique<RunFile>();
    DB_RETURN_IF_ERROR(file_->create());
  }
  // How this run came, and the key it ended with, for the order of the runs as a whole.
  runsInOrder_ &= ascending_;
  runsInReverse_ &= descending_;
  lastKeyOfRuns_.assign(keyOf(recordAt(list_.back())));
  sortList();
  Run run{file_->size(), 0};
  for (uint32_t offset : list_) DB_RETURN_IF_ERROR(file_->write(recordAt(offset)));
  run.end = file_->size();
  runs_.push_back(run);
  list_.clear();
  records_.clear();
  return Status::ok();
}

Status Sorter::mergePass(size_t fanIn) {
  DB_RETURN_IF_ERROR(file_->flush());
  auto merged = std::make_unique<RunFile>();
  DB_RETURN_IF_ERROR(merged->create());
  std::vector<Run> mergedRuns;
  for (size_t first = 0; first < runs_.size(); first += fanIn) {
    Merge merge;
    DB_RETURN_IF_ERROR(merge.open(*file_, &runs_[first], std::min(fanIn, runs_.size() - first), kReadBuffer));
    Run run{merged->size(), 0};
    for (bool found = true;;) {
      std::string_view record;
      DB_RETURN_IF_ERROR(merge.next(&record, &found));
      if (!found) break;
      DB_RETURN_IF_ERROR(merged->write(record));
    }
    run.end = merged->size();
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
  // Each run being read has a buffer of its own: as many runs at once as the budget allows.
  const size_t buffer = std::max(kReadBuffer, largestRecord_ + 4);
  if (runsInOrder_ || runsInReverse_) {
    // The runs follow one another in the order (or, from the last, in the reverse order) of
    // their rows: they are read one after another, with no merge.
    if (runsInReverse_) std::reverse(runs_.begin(), runs_.end());
    DB_RETURN_IF_ERROR(file_->flush());
    readBuffer_ = buffer;
    return readNextRun();
  }
  const size_t fanIn = std::clamp<size_t>(budget_ / buffer, 2, 1024);
  while (runs_.size() > fanIn) DB_RETURN_IF_ERROR(mergePass(fanIn));
  DB_RETURN_IF_ERROR(file_->flush());
  merge_ = std::make_unique<Merge>();
  return merge_->open(*file_, runs_.data(), runs_.size(), buffer);
}

Status Sorter::readNextRun() {
  merge_ = std::make_unique<Merge>();
  return merge_->open(*file_, &runs_[runsRead_++], 1, readBuffer_);
}

void Sorter::show(std::string_view record) {
  size_t at = 4 + lengthAt(record.data());
  for (tree::ColumnView& field : current_) {
    field.type = uint8_t(record[at]);
    const uint32_t length = lengthAt(record.data() + at + 1);
    field.bytes = record.substr(at + 5, length);
    at += 5 + length;
  }
}

Status Sorter::next(bool* found) {
  std::string_view record;
  if (merge_) {
    DB_RETURN_IF_ERROR(merge_->next(&record, found));
    while (!*found && readBuffer_ && runsRead_ < runs_.size()) {
      DB_RETURN_IF_ERROR(readNextRun());
      DB_RETURN_IF_ERROR(merge_->next(&record, found));
    }
  } else {
    *found = nextInList_ < list_.size();
    if (*found) record = recordAt(list_[nextInList_++]);
  }
  if (*found) show(record);
  return Status::ok();
}

}  // namespace db::sql
