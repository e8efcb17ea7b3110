// Making and reading page summaries; see Summaries.h.
#include "db/tree/Summaries.h"

#include "db/pagestore/Bytes.h"
#include "db/pagestore/PageLayout.h"
#include "db/tree/RowItems.h"

namespace db::tree {

using namespace db::format;
namespace page = pagestore::page;

namespace {

constexpr size_t kHead = 4, kEntrySlot = 4;

uint16_t get16(std::string_view bytes, size_t at) { return bytes::get16(reinterpret_cast<const uint8_t*>(bytes.data()) + at); }

void put16(std::string& bytes, size_t at, size_t value) { bytes::put16(reinterpret_cast<uint8_t*>(bytes.data()) + at, uint16_t(value)); }

}  // namespace

std::string summarize(const uint8_t* pageImage) {
  const uint8_t* area = page::data(pageImage);
  const uint32_t used = page::used(pageImage);
  uint32_t count = 0;
  for (uint32_t offset = 0; offset < used; offset += page::entryLength(area + offset)) ++count;
  std::string summary(kHead + kEntrySlot * count, '\0');
  put16(summary, 0, used);
  put16(summary, 2, count);
  std::string leftOut;
  size_t index = 0;
  for (uint32_t offset = 0; offset < used; offset += page::entryLength(area + offset), ++index) {
    const std::string_view entry(reinterpret_cast<const char*>(area + offset), page::entryLength(area + offset));
    const size_t start = summary.size();
    put16(summary, kHead + kEntrySlot * index, offset);
    put16(summary, kHead + kEntrySlot * index + 2, start);
    summary.append(entry.substr(0, kLeafContent));
    leftOut.clear();
    ItemReader items(entry);
    for (ItemView item; items.next(item);) {
      if (leftOut.find(char(item.column)) != std::string::npos) continue;
      if (item.end - item.valueStart <= kShortValue) {
        summary.append(entry.substr(item.start, item.end - item.start));
      } else {
        leftOut.push_back(char(item.column));
      }
    }
    put16(summary, start, summary.size() - start);
    summary.push_back(char(leftOut.size()));
    summary.append(leftOut);
    if (summary.size() > used / 4) return {};
  }
  return summary;
}

uint32_t summarizedUsed(std::string_view summary) { return get16(summary, 0); }

size_t summarizedEntries(std::string_view summary) { return get16(summary, 2); }

uint32_t summarizedOffset(std::string_view summary, size_t index) { return get16(summary, kHead + kEntrySlot * index); }

SummaryEntry::SummaryEntry(std::string_view summary, size_t index) {
  const size_t start = get16(summary, kHead + kEntrySlot * index + 2);
  image_ = summary.substr(start, get16(summary, start));
  const size_t after = start + image_.size();
  leftOut_ = summary.substr(after + 1, uint8_t(summary[after]));
}

uint8_t SummaryEntry::status() const { return page::status(reinterpret_cast<const uint8_t*>(image_.data())); }

uint32_t SummaryEntry::rowId() const { return page::rowId(reinterpret_cast<const uint8_t*>(image_.data())); }

bool SummaryEntry::leftOut(uint8_t column) const { return leftOut_.find(char(column)) != std::string_view::npos; }

}  // namespace db::tree
