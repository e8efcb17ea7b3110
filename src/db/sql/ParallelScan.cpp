// The parallel scan; see ParallelScan.h.
#include "db/sql/ParallelScan.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "db/pagestore/Format.h"
#include "db/pagestore/Limits.h"
#include "db/sql/Conversions.h"
#include "db/sql/FieldText.h"
#include "db/sql/ScanThreads.h"
#include "db/PeriodicTask.h"
#include "db/tree/Keys.h"
#include "db/tree/LeafPages.h"
#include "db/tree/LeafReading.h"
#include "db/tree/RowItems.h"
#include "db/tree/Summaries.h"
#include "db/tree/Walker.h"

namespace db::sql {

namespace {

using namespace db::format;

// The texts of a row's fields, as a cursor's StringView gives them.
class FieldTexts final : public ScannedRow {
 public:
  explicit FieldTexts(size_t count) : texts_(count), converted_(count) {}
  std::string_view Field(int index) const override {
    return index >= 1 && size_t(index) <= texts_.size() ? texts_[size_t(index - 1)] : std::string_view();
  }
  // Sets field `field` (from 0) from a stored value that is not long.
  void set(size_t field, const tree::ColumnView& value) {
    if (value.type == type::kVarchar || value.type == type::kRaw) {
      texts_[field] = value.bytes;
    } else {
      converted_[field] = valueText(value);
      texts_[field] = converted_[field];
    }
  }
  void setText(size_t field, std::string text) {
    converted_[field] = std::move(text);
    texts_[field] = converted_[field];
  }

 private:
  std::vector<std::string_view> texts_;
  std::vector<std::string> converted_;
};

// The row a scan hands over last, to go on after it.
struct RowMark {
  uint32_t rowId = 0;
  std::string key;  // of a table with key columns; a row ID is the key otherwise
};

// How the reading of a part ended, or that it has not yet.
enum class Outcome {
  Pending,   // not read yet, or being read
  Finished,  // every row of its leaves that the filter accepts is in the sink
  Stopped,   // stopped before a row only the calling thread can give; the rows before it are in the sink
  Failed,    // a read or check failed (`failure` says how); the rows before it are in the sink
  Threw,     // reading threw `thrown`
};

struct Part {
  std::vector<uint32_t> leaves;
  // For each leaf, the cached image the calling thread holds for the worker, or none. Made and
  // released by the calling thread only; a worker only reads the images.
  std::vector<pagestore::PageRef> held;
  // For each leaf, the summary the file keeps of it, copied (empty when none): where it holds
  // every column the scan reads, the leaf is read from it instead of from its page.
  std::vector<std::string> summaries;
  // Summaries the worker made of leaves it read from their pages, for the file to keep.
  std::vector<std::pair<uint32_t, std::string>> made;
  // The pages of its leaves that the calling thread read for it, as they lie in the file (a
  // part the system did not hold whole in its cache): at readAt[leaf], for each leaf not
  // held and not served by its summary. The leaves from `unreadFrom` on could not be read,
  // the first of them for `readFailure`.
  std::unique_ptr<uint8_t[]> pages;
  std::vector<size_t> readAt;
  size_t unreadFrom = SIZE_MAX;
  Status readFailure;
  std::unique_ptr<ScanPart> sink;
  std::optional<RowMark> last;
  // Guarded by the scan's mutex while a worker may read the part (a part the calling thread
  // read has its outcome before workers see it); `failure` and `thrown` are set with it.
  Outcome outcome = Outcome::Pending;
  Status failure;
  std::exception_ptr thrown;
};

// What one thread reads with: its buffer for runs of pages (kept by the thread from one scan
// to the next) and the columns of the row at hand. Made on the thread that uses it.
struct Scratch {
  Scratch(size_t wanted, size_t fields, size_t runPages)
      : buffer(scanBuffer(runPages * kPageSize)), values(wanted), seen(wanted), texts(fields) {}
  uint8_t* buffer;
  std::vector<tree::ColumnView> values;
  std::vector<bool> seen;
  FieldTexts texts;
};

// A row read in place, its columns as the filter asks for them (every one it reads is wanted).
struct InPlaceRow {
  const std::array<int16_t, 256>& slotOf;
  const tree::ColumnView* values;
  tree::ColumnView column(uint8_t id) const { return values[slotOf[id]]; }
};

class Scan {
 public:
  Scan(pagestore::DatabaseFile& file, const SelectPlan::TableRows& rows, uint32_t root, const NewPart& newPart,
       const TakePart& take, const ScanOptions& options)
      : file_(file), rows_(rows), leaves_(file, root), newPart_(newPart), take_(take), options_(options),
        pageCount_(file.pageCount()), transaction_(file.transactionNumber()) {
    slotOf_.fill(-1);
    for (const std::vector<uint8_t>& columns : {rows_.fieldColumns, rows_.filter.columns(), rows_.table->key}) {
      for (uint8_t column : columns) {
        if (slotOf_[column] < 0) {
          slotOf_[column] = int16_t(wanted_.size());
          wanted_.push_back(column);
        }
      }
    }
  }
  ~Scan() { stopWorkers(); }

  Status run();
  Status runFrom(uint32_t rowId) { return goOnWithCursor(RowMark{rowId - 1, {}}, nullptr); }

 private:
  unsigned threadCount() const;
  bool wantsLongColumn() const;
  void fill(size_t limit);
  bool nextLeaf(uint32_t* number);
  bool collectPart(Part& part);
  bool collectServedPart(Part& part);
  size_t leavesAhead() const;
  void startWorkers(unsigned count);
  void stopWorkers();
  void work();
  void waitFor(Part& part);
  size_t partsAhead(unsigned threads) const;
  void readAhead(Part& part);
  std::unique_ptr<uint8_t[]> pageBuffer();
  Scratch scratch() const { return Scratch(wanted_.size(), rows_.fieldColumns.size(), runPages_); }
  // Each read below gives Finished when what it read went through and the part goes on.
  Outcome readPart(Part& part, Scratch& scratch);
  // Reads leaf `leaf` (its place in the part) from its image.
  Outcome readLeaf(const uint8_t* image, size_t leaf, Part& part, Scratch& scratch);
  bool summaryServes(std::string_view summary) const;
  Outcome readSummary(std::string_view summary, Part& part, Scratch& scratch);
  // Hands the row `entry` to the part when it is live and the filter accepts it.
  Outcome readRow(tree::LeafEntry entry, Part& part, Scratch& scratch);
  Status goOnWithCursor(const std::optional<RowMark>& after, std::unique_ptr<ScanPart> sink);
  std::string keyOf(const std::optional<RowMark>& mark) const;

  pagestore::DatabaseFile& file_;
  const SelectPlan::TableRows& rows_;
  tree::LeafPages leaves_;
  const NewPart& newPart_;
  const TakePart& take_;
  const ScanOptions options_;
  const size_t runPages_ = std::max<size_t>(1, limits().scanReadBytes / kPageSize);  // the most one read takes
  const uint32_t pageCount_;
  const uint32_t transaction_;
  std::array<int16_t, 256> slotOf_;  // column id → its place in wanted_, or -1
  std::vector<uint8_t> wanted_;

  // The calling thread's own.
  std::deque<std::unique_ptr<Part>> ahead_;  // in key order
  std::optional<uint32_t> nextLeaf_;  // a leaf found and not yet placed in a part
  std::optional<Scratch> own_;        // what the calling thread reads parts with
  bool collected_ = false;
  Status collectFailure_;
  std::optional<RowMark> lastHanded_;
  std::vector<std::unique_ptr<uint8_t[]>> spareBuffers_;  // of parts taken, for the parts read ahead next
  // Whether the system lacked some of the file's pages from the first part read on: then the
  // calling thread reads the pages of every part, in the file's order, which is what the
  // system reads ahead of (alone, or for the threads when they had been started). Told once:
  // the pages it reads ahead are soon in its cache, but only reads in the file's order tell
  // it to go on. Unknown until a part has pages to read.
  std::optional<bool> fromDisk_;

  // Shared with the workers.
  std::mutex mutex_;
  std::condition_variable work_, finished_;
  std::deque<Part*> unclaimed_;  // guarded by mutex_
  bool ending_ = false;          // guarded by mutex_
  Part* awaited_ = nullptr;      // guarded by mutex_: the part the calling thread waits for
  std::atomic<bool> stopping_{false};
  ScanTasks workers_;
  bool working_ = false;  // the calling thread's: workers_ were started and not yet stopped
};

unsigned Scan::threadCount() const {
  if (options_.threads > 0) return options_.threads;
  return freeCores(limits().scanThreads);
}

// The parts read ahead: as many per thread as the options ask for while the summaries of their
// leaves (a copy of the file's, and one made for it, each at most kLargestSummary) stay within
// the scan's budget, one at least. Once the calling thread reads the parts' pages, these count
// too, and the budget bounds the parts of all threads together.
size_t Scan::partsAhead(unsigned threads) const {
  const size_t summaries = options_.leavesPerPart * 2 * tree::kLargestSummary;
  const size_t perThread = std::max<size_t>(1, options_.partsAhead);
  if (!fromDisk_.value_or(false))
    return threads * std::clamp<size_t>(limits().scanAheadBytes / (threads * summaries), 1, perThread);
  return std::clamp<size_t>(limits().scanAheadBytes / (summaries + options_.leavesPerPart * kPageSize), 1,
                            threads * perThread);
}

bool Scan::wantsLongColumn() const {
  for (const ColumnInfo& column : rows_.table->columns)
    if (type::isLong(column.type) && slotOf_[column.id] >= 0) return true;
  return false;
}

size_t Scan::leavesAhead() const {
  size_t count = 0;
  for (const auto& part : ahead_) count += part->leaves.size();
  return count;
}

// The next leaf in key order into *number; false after the last one or a failure.
bool Scan::nextLeaf(uint32_t* number) {
  if (nextLeaf_) {
    *number = *nextLeaf_;
    nextLeaf_.reset();
    return true;
  }
  bool found = false;
  Status next = leaves_.next(number, &found);
  if (next && found) return true;
  collectFailure_ = next;
  collected_ = true;
  return false;
}

// A run of leaves whose summaries give every column is read by the calling thread at once,
// straight from the file's summaries: handing it to a worker would cost more than reading it
// (a copy of each summary, a wake-up per part). False when the next leaf has no such summary.
bool Scan::collectServedPart(Part& part) {
  uint32_t number = 0;
  Outcome outcome = Outcome::Finished;
  while (outcome == Outcome::Finished && part.leaves.size() < options_.leavesPerPart && nextLeaf(&number)) {
    const std::string_view summary = file_.summary(number);
    if (!summaryServes(summary)) {
      nextLeaf_ = number;
      break;
    }
    part.leaves.push_back(number);
    if (part.leaves.size() == 1) part.sink = newPart_();
    outcome = readSummary(summary, part, own_ ? *own_ : own_.emplace(scratch()));
    if (outcome != Outcome::Finished) collected_ = true;  // the rows after it are the cursor's, or not read at all
  }
  if (part.leaves.empty()) return false;
  part.outcome = outcome;
  return true;
}

// The leaves of a part for a worker, with the cached images and summaries it reads them from.
bool Scan::collectPart(Part& part) {
  uint32_t number = 0;
  while (part.leaves.size() < options_.leavesPerPart && nextLeaf(&number)) {
    pagestore::PageRef held;
    if (Status status = file_.cachedPage(number, held); !status) {  // a changed page set aside could not be read
      collectFailure_ = status;
      collected_ = true;
      break;
    }
    part.leaves.push_back(number);
    part.held.push_back(std::move(held));
    part.summaries.emplace_back(file_.summary(number));
  }
  if (part.leaves.empty()) return false;
  part.sink = newPart_();
  readAhead(part);
  return true;
}

// Reads the pages a part's thread would read, in the order they lie, unless the system holds
// them all already. A file read front to back by one thread is what the system reads ahead of
// at the disk's speed; threads that each read their own part at once make it read their pages
// by turns, in small pieces, each waiting for the disk. The calling thread reading alone reads
// each run of pages where it takes their rows (readPart), into a buffer that stays in the
// processor's cache.
void Scan::readAhead(Part& part) {
  const size_t leaves = part.leaves.size();
  size_t count = 0;
  part.readAt.assign(leaves, SIZE_MAX);
  for (size_t i = 0; i < leaves; ++i)
    if (!part.held[i] && !summaryServes(part.summaries[i])) part.readAt[i] = kPageSize * count++;
  if (count > 0 && !fromDisk_) {
    const uint32_t lowest = *std::min_element(part.leaves.begin(), part.leaves.end());
    fromDisk_ = !file_.committedPagesCached(lowest, pageCount_ - lowest);
  }
  if (count == 0 || !*fromDisk_ || !working_) {
    part.readAt.clear();  // the part's thread reads them from the system's cache, beside the others
    return;
  }
  part.pages = pageBuffer();
  for (size_t i = 0; i < leaves;) {
    if (part.readAt[i] == SIZE_MAX) {
      ++i;
      continue;
    }
    size_t run = 1;
    while (i + run < leaves && run < runPages_ && part.readAt[i + run] != SIZE_MAX &&
           part.leaves[i + run] == part.leaves[i] + run)
      ++run;
    uint8_t* into = part.pages.get() + part.readAt[i];
    if (!file_.readCommittedPages(part.leaves[i], uint32_t(run), into)) {
      for (size_t k = 0; k < run; ++k) {  // page by page, so that the pages before the one that fails are read
        if (Status read = file_.readCommittedPages(part.leaves[i + k], 1, into + k * kPageSize); !read) {
          part.unreadFrom = i + k;
          part.readFailure = std::move(read);
          collected_ = true;  // the scan ends at that page
          return;
        }
      }
    }
    i += run;
  }
}

std::unique_ptr<uint8_t[]> Scan::pageBuffer() {
  if (spareBuffers_.empty()) return std::make_unique_for_overwrite<uint8_t[]>(options_.leavesPerPart * kPageSize);
  std::unique_ptr<uint8_t[]> buffer = std::move(spareBuffers_.back());
  spareBuffers_.pop_back();
  return buffer;
}

void Scan::fill(size_t limit) {
  while (ahead_.size() < limit && !collected_) {
    auto part = std::make_unique<Part>();
    if (collectServedPart(*part)) {
      ahead_.push_back(std::move(part));
      continue;
    }
    if (!collectPart(*part)) break;
    ahead_.push_back(std::move(part));
    if (working_) {
      {
        std::lock_guard lock(mutex_);
        unclaimed_.push_back(ahead_.back().get());
      }
      work_.notify_one();
    }
  }
}

void Scan::startWorkers(unsigned count) {
  {
    std::lock_guard lock(mutex_);
    for (const auto& part : ahead_)
      if (part->outcome == Outcome::Pending) unclaimed_.push_back(part.get());
  }
  for (unsigned i = 0; i < count; ++i) workers_.run([this] { work(); });
  working_ = true;
}

void Scan::stopWorkers() {
  stopping_ = true;
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    unclaimed_.clear();
  }
  work_.notify_all();
  workers_.wait();
  working_ = false;
}

void Scan::work() {
  Scratch own = scratch();
  for (;;) {
    Part* part = nullptr;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [this] { return ending_ || !unclaimed_.empty(); });
      if (ending_) return;
      part = unclaimed_.front();
      unclaimed_.pop_front();
    }
    Outcome outcome = Outcome::Threw;
    std::exception_ptr thrown;
    try {
      outcome = readPart(*part, own);
    } catch (...) {
      thrown = std::current_exception();
    }
    bool awaited = false;
    {
      std::lock_guard lock(mutex_);
      part->outcome = outcome;
      part->thrown = std::move(thrown);
      awaited = part == awaited_;
    }
    if (awaited) finished_.notify_one();  // the calling thread waits for no other
  }
}

void Scan::waitFor(Part& part) {
  std::unique_lock lock(mutex_);
  awaited_ = &part;
  while (!finished_.wait_for(lock, std::chrono::milliseconds(10), [&part] { return part.outcome != Outcome::Pending; })) {
    lock.unlock();
    runPeriodicTask();
    lock.lock();
  }
  awaited_ = nullptr;
}

Outcome Scan::readPart(Part& part, Scratch& scratch) {
  uint8_t* buffer = scratch.buffer;
  for (size_t i = 0; i < part.leaves.size();) {
    if (stopping_) return Outcome::Stopped;  // the scan ends without looking at this part
    if (i >= part.unreadFrom) {
      part.failure = part.readFailure;
      return Outcome::Failed;
    }
    if (summaryServes(part.summaries[i])) {
      if (Outcome read = readSummary(part.summaries[i], part, scratch); read != Outcome::Finished) return read;
      ++i;
      continue;
    }
    if (part.held[i] || !part.readAt.empty()) {
      const uint8_t* image = part.held[i] ? part.held[i].image() : part.pages.get() + part.readAt[i];
      if (Outcome read = readLeaf(image, i, part, scratch); read != Outcome::Finished) return read;
      ++i;
      continue;
    }
    size_t run = 1;
    while (i + run < part.leaves.size() && run < runPages_ && !part.held[i + run] &&
           !summaryServes(part.summaries[i + run]) && part.leaves[i + run] == part.leaves[i] + run)
      ++run;
    if (!file_.readCommittedPages(part.leaves[i], uint32_t(run), buffer)) {
      run = 1;  // page by page, so that the pages before the one that fails are read
      part.failure = file_.readCommittedPages(part.leaves[i], 1, buffer);
      if (!part.failure) return Outcome::Failed;
    }
    for (size_t k = 0; k < run; ++k)
      if (Outcome read = readLeaf(buffer + k * kPageSize, i + k, part, scratch); read != Outcome::Finished)
        return read;
    i += run;
  }
  return Outcome::Finished;
}

// Hands the live rows of one leaf that the filter accepts to the part.
Outcome Scan::readLeaf(const uint8_t* image, size_t leaf, Part& part, Scratch& scratch) {
  const uint32_t number = part.leaves[leaf];
  tree::LeafCheck found = tree::LeafCheck::TableLeaf;
  part.failure = tree::checkTableLeaf(image, number, pageCount_, &found);
  if (!part.failure) return Outcome::Failed;
  if (found == tree::LeafCheck::Interior) return Outcome::Stopped;
  for (tree::LeafEntry entry : tree::LeafEntries(image))
    if (Outcome read = readRow(entry, part, scratch); read != Outcome::Finished) return read;
  // A page whose first read purges nothing is what the file gives it as; its summary is kept
  // for the scans to come (a page the first read would purge is summarised once purged), unless
  // the file keeps one already.
  if (part.summaries[leaf].empty() && tree::readsAsItStays(image, transaction_)) {
    char made[tree::kLargestSummary];
    if (const size_t size = tree::summarizeInto(image, made, sizeof made); size > 0)
      part.made.emplace_back(number, std::string(made, size));
  }
  return Outcome::Finished;
}

// Whether a summary gives every column the scan reads, of every entry.
bool Scan::summaryServes(std::string_view summary) const {
  if (summary.empty()) return false;
  for (size_t i = 0, entries = tree::summarizedEntries(summary); i < entries; ++i) {
    const tree::SummaryEntry entry(summary, i);
    for (uint8_t column : wanted_)
      if (entry.leftOut(column)) return false;
  }
  return true;
}

Outcome Scan::readSummary(std::string_view summary, Part& part, Scratch& scratch) {
  for (size_t i = 0, entries = tree::summarizedEntries(summary); i < entries; ++i)
    if (Outcome read = readRow(tree::LeafEntry(tree::SummaryEntry(summary, i).image()), part, scratch);
        read != Outcome::Finished)
      return read;
  return Outcome::Finished;
}

Outcome Scan::readRow(tree::LeafEntry leafEntry, Part& part, Scratch& scratch) {
  if (!leafEntry.live()) return Outcome::Finished;
  const std::string_view entry = leafEntry.bytes();
  std::vector<tree::ColumnView>& values = scratch.values;
  std::vector<bool>& seen = scratch.seen;
  std::fill(values.begin(), values.end(), tree::ColumnView{});
  std::fill(seen.begin(), seen.end(), false);
  tree::ItemReader items(entry);
  for (tree::ItemView item; items.next(item);) {
    const int slot = slotOf_[item.column];
    if (slot < 0 || seen[size_t(slot)]) continue;  // the first item of a column is its value
    seen[size_t(slot)] = true;
    values[size_t(slot)] = {item.type, entry.substr(item.valueStart, item.end - item.valueStart)};
  }
  if (items.damaged()) {
    part.failure = tree::damagedRow(entry);
    return Outcome::Failed;
  }
  if (!rows_.filter.accepts(InPlaceRow{slotOf_, values.data()})) return Outcome::Finished;
  FieldTexts& texts = scratch.texts;
  for (size_t field = 0; field < rows_.fieldColumns.size(); ++field) {
    const tree::ColumnView& value = values[size_t(slotOf_[rows_.fieldColumns[field]])];
    if (type::isLong(value.type)) return Outcome::Stopped;
    texts.set(field, value);
  }
  part.sink->Add(texts);
  RowMark& mark = part.last ? *part.last : part.last.emplace();
  mark.rowId = leafEntry.rowId();
  if (!rows_.table->key.empty()) tree::leafKey(kTableLeaf, rows_.table->key, entry, mark.key);
  return Outcome::Finished;
}

std::string Scan::keyOf(const std::optional<RowMark>& mark) const {
  return rows_.table->key.empty() ? tree::rowIdKey(mark->rowId) : mark->key;
}

// The rest of the table through a tree cursor, after the row `after` (from the start without one).
Status Scan::goOnWithCursor(const std::optional<RowMark>& after, std::unique_ptr<ScanPart> sink) {
  std::unique_ptr<tree::TreeCursor> cursor;
  DB_RETURN_IF_ERROR(tree::TreeCursor::open(file_, rows_.table->treeName(), rows_.table->key, std::nullopt, cursor));
  if (!cursor) return Status::error(db::code::kDamaged, "The tree of table " + rows_.table->name + " is missing");
  if (!sink) sink = newPart_();
  bool found = false;
  bool pending = false;  // the cursor stands on a row not handed over yet
  if (after) {
    const std::string key = keyOf(after);
    bool equal = false;
    DB_RETURN_IF_ERROR(cursor->seek(key, &equal));
    std::string current;
    for (;;) {
      DB_RETURN_IF_ERROR(cursor->next(&found));
      if (!found || cursor->rowId() == after->rowId) break;
      if (!rows_.table->key.empty()) tree::leafKey(kTableLeaf, rows_.table->key, cursor->rowImage(), current);
      const bool beyond = rows_.table->key.empty() ? cursor->rowId() > after->rowId : tree::compareKeys(current, key) > 0;
      if (beyond) {
        pending = true;
        break;
      }
    }
  }
  FieldTexts texts(rows_.fieldColumns.size());
  size_t inPart = 0;
  for (;;) {
    if (!pending) DB_RETURN_IF_ERROR(cursor->next(&found));
    pending = false;
    if (!found) break;
    runPeriodicTask();
    if (!rows_.filter.accepts(*cursor)) continue;
    for (size_t field = 0; field < rows_.fieldColumns.size(); ++field) {
      const tree::ColumnView value = cursor->column(rows_.fieldColumns[field]);
      if (type::isLong(value.type)) {
        Status read;
        texts.setText(field, fieldText(file_, value, &read));
        DB_RETURN_IF_ERROR(read);
      } else {
        texts.set(field, value);
      }
    }
    sink->Add(texts);
    if (++inPart == options_.rowsPerCursorPart) {
      take_(*sink);
      sink = newPart_();
      inPart = 0;
    }
  }
  take_(*sink);
  return Status::ok();
}

Status Scan::run() {
  if (wantsLongColumn()) return goOnWithCursor(std::nullopt, nullptr);
  const unsigned threads = threadCount();
  // Threads the pool has yet to start cost their start as well (the process's first scans).
  const size_t fewest = scanThreadsStarted() >= threads ? options_.fewestLeavesForThreads
                                                        : options_.fewestLeavesForNewThreads;
  fill(std::max<size_t>(1, (fewest + options_.leavesPerPart - 1) / options_.leavesPerPart));
  // A table read from the disk is read by the calling thread alone: it takes each part's rows
  // while the system reads the next pages, and the disk, not the rows, sets the pace.
  const bool alone = threads <= 1 || fromDisk_.value_or(false) || (collected_ && leavesAhead() < fewest);
  if (!alone) {
    startWorkers(threads);
    fill(partsAhead(threads));  // the threads read each part as soon as it is collected (and its pages read)
  }
  while (!ahead_.empty()) {
    Part& front = *ahead_.front();
    if (alone) {
      if (front.outcome == Outcome::Pending) front.outcome = readPart(front, own_ ? *own_ : own_.emplace(scratch()));
    } else {
      waitFor(front);
    }
    if (front.outcome == Outcome::Threw) {
      stopWorkers();
      std::rethrow_exception(front.thrown);
    }
    if (front.outcome == Outcome::Failed) {
      stopWorkers();
      take_(*front.sink);
      return front.failure;
    }
    if (front.outcome == Outcome::Stopped) {
      stopWorkers();
      const std::optional<RowMark> after = front.last ? front.last : lastHanded_;
      std::unique_ptr<ScanPart> sink = std::move(front.sink);
      ahead_.clear();  // unseen: their rows are read again by the cursor
      return goOnWithCursor(after, std::move(sink));
    }
    if (front.last) lastHanded_ = std::move(front.last);
    for (const auto& [page, summary] : front.made) file_.keepSummary(page, summary);
    take_(*front.sink);
    runPeriodicTask();
    if (front.pages) spareBuffers_.push_back(std::move(front.pages));
    ahead_.pop_front();
    fill(alone ? 1 : partsAhead(threads));
  }
  stopWorkers();
  return collectFailure_;
}

}  // namespace

Status scanTable(pagestore::DatabaseFile& file, const SelectPlan::TableRows& rows, const NewPart& newPart,
                 const TakePart& take, const ScanOptions& options, std::optional<uint32_t> fromRowId) {
  bool found = false;
  tree::TreeRef tree;
  DB_RETURN_IF_ERROR(tree::findCatalogEntry(file, rows.table->treeName(), &found, &tree));
  if (!found) return Status::error(db::code::kDamaged, "The tree of table " + rows.table->name + " is missing");
  Scan scan(file, rows, tree.root, newPart, take, options);
  if (!fromRowId) return scan.run();
  // Only rows in row ID order can be taken from a row ID on, and only after row ID 0.
  assert(rows.table->key.empty() && *fromRowId > 0);
  return scan.runFrom(*fromRowId);
}

}  // namespace db::sql
