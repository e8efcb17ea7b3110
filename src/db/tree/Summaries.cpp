// Making and reading page summaries; see Summaries.h.
#include "db/tree/Summaries.h"

#include <algorithm>
#include <bitset>

#include "db/pagestore/Bytes.h"
#include "db/tree/LeafReading.h"
#include "db/tree/RowItems.h"

namespace db::tree {

using namespace db::format;
namespace page = pagestore::page;

namespace {

// The head is two u16 fields, used bytes and entry count; a slot is two more, the entry's offset
// in the page and its short image's offset in the summary.
constexpr size_t kHead = 4, kEntrySlot = 4;

uint16_t get16(std::string_view bytes, size_t at) { return bytes::get16(reinterpret_cast<const uint8_t*>(bytes.data()) + at); }

// Writes bytes at the end of a summary being made, while they fit.
class Writer {
 public:
  Writer(char* out, size_t capacity) : out_(out), capacity_(capacity) {}
  bool fits(size_t size) const { return size_ + size <= capacity_; }
  void append(std::string_view bytes) {
    // Bytes that do not fit are dropped whole, but a smaller append may still succeed later. The
    // flag stays set, so a summary with a gap is recognised by overflowed().
    if (!fits(bytes.size())) {
      overflowed_ = true;
      return;
    }
    std::copy(bytes.begin(), bytes.end(), out_ + size_);
    size_ += bytes.size();
  }
  void push(uint8_t byte) { append(std::string_view(reinterpret_cast<const char*>(&byte), 1)); }
  // Overwrites bytes already appended and checks no bounds, so the place must have been reserved
  // first.
  void put16(size_t at, size_t value) { bytes::put16(reinterpret_cast<uint8_t*>(out_) + at, uint16_t(value)); }
  size_t size() const { return size_; }
  bool overflowed() const { return overflowed_; }

 private:
  char* out_;
  size_t capacity_;
  size_t size_ = 0;
  bool overflowed_ = false;
};

}  // namespace

size_t summarizeInto(const uint8_t* pageImage, char* out, size_t capacity) {
  if (page::kind(pageImage) != kTableLeaf) return 0;
  const uint32_t used = page::used(pageImage);
  const LeafEntries entries(pageImage);
  const uint32_t count = entries.count();
  Writer summary(out, std::min<size_t>(capacity, used / 4));
  // Every entry takes its slot, its header and the count of its columns left out at least: a
  // page of short rows is told at once that its summary would not pay.
  if (!summary.fits(kHead + count * (kEntrySlot + kLeafContent + 1))) return 0;
  for (size_t i = 0; i < kHead + kEntrySlot * count; ++i) summary.push(0);
  summary.put16(0, used);
  summary.put16(2, count);
  size_t index = 0;
  for (auto at = entries.begin(); at != entries.end(); ++at, ++index) {
    const std::string_view entry = (*at).bytes();
    const size_t start = summary.size();
    summary.put16(kHead + kEntrySlot * index, at.offset());
    summary.put16(kHead + kEntrySlot * index + 2, start);
    summary.append(entry.substr(0, kLeafContent));
    uint8_t leftOut[256];
    size_t leftOutCount = 0;
    std::bitset<256> isLeftOut;
    ItemReader items(entry);
    for (ItemView item; items.next(item);) {
      if (isLeftOut.test(item.column)) continue;
      if (item.end - item.valueStart <= kShortValue) {
        summary.append(entry.substr(item.start, item.end - item.start));
      } else {
        isLeftOut.set(item.column);
        leftOut[leftOutCount++] = item.column;
      }
    }
    if (items.damaged()) return 0;  // its readers meet the page, and report the row
    if (summary.overflowed() || !summary.fits(1 + leftOutCount)) return 0;
    summary.put16(start, summary.size() - start);
    summary.push(uint8_t(leftOutCount));
    summary.append(std::string_view(reinterpret_cast<const char*>(leftOut), leftOutCount));
  }
  return summary.overflowed() ? 0 : summary.size();
}

uint32_t summarizedUsed(std::string_view summary) { return get16(summary, 0); }

size_t summarizedEntries(std::string_view summary) { return get16(summary, 2); }

uint32_t summarizedOffset(std::string_view summary, size_t index) { return get16(summary, kHead + kEntrySlot * index); }

// `index` must be below summarizedEntries, and the summary's bytes must outlive this object, which
// keeps only views. With an image at 16 of length 30, the count is at 46 and the ids start at 47.
SummaryEntry::SummaryEntry(std::string_view summary, size_t index) {
  const size_t start = get16(summary, kHead + kEntrySlot * index + 2);
  image_ = summary.substr(start, get16(summary, start));
  const size_t after = start + image_.size();
  leftOut_ = summary.substr(after + 1, uint8_t(summary[after]));
}

uint8_t SummaryEntry::status() const { return LeafEntry(image_).status(); }

uint32_t SummaryEntry::rowId() const { return LeafEntry(image_).rowId(); }

// A column that is neither listed here nor found in the short image has no item in the entry at
// all, so the page need not be read for it.
bool SummaryEntry::leftOut(uint8_t column) const { return leftOut_.find(char(column)) != std::string_view::npos; }

}  // namespace db::tree
