// Making and reading page summaries; see Summaries.h.
#include "db/tree/Summaries.h"

#include <algorithm>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/PageLayout.h"
#include "db/tree/RowItems.h"

namespace db::tree {

using namespace db::format;
namespace page = pagestore::page;

std::shared_ptr<pagestore::PageSummary> summarize(const uint8_t* pageImage) {
  auto summary = std::make_shared<pagestore::PageSummary>();
  const uint8_t* area = page::data(pageImage);
  summary->used = page::used(pageImage);
  std::string& images = summary->images;
  std::string leftOut;
  for (uint32_t offset = 0; offset < summary->used; offset += page::entryLength(area + offset)) {
    const std::string_view entry(reinterpret_cast<const char*>(area + offset), page::entryLength(area + offset));
    summary->entries.push_back({offset, uint32_t(images.size())});
    const size_t start = images.size();
    images.append(entry.substr(0, kLeafContent));
    leftOut.clear();
    ItemReader items(entry);
    for (ItemView item; items.next(item);) {
      const bool alreadyLeftOut = leftOut.find(char(item.column)) != std::string::npos;
      if (!alreadyLeftOut && item.end - item.valueStart <= kShortValue) {
        images.append(entry.substr(item.start, item.end - item.start));
      } else if (!alreadyLeftOut) {
        leftOut.push_back(char(item.column));
      }
    }
    bytes::put16(reinterpret_cast<uint8_t*>(images.data() + start), uint16_t(images.size() - start));
    images.push_back(char(leftOut.size()));
    images.append(leftOut);
    if (images.size() > summary->used / 4) return nullptr;
  }
  return summary;
}

SummaryEntry::SummaryEntry(const pagestore::PageSummary& summary, size_t index) {
  const char* start = summary.images.data() + summary.entries[index].image;
  image_ = std::string_view(start, bytes::get16(reinterpret_cast<const uint8_t*>(start)));
  leftOut_ = std::string_view(image_.data() + image_.size() + 1, uint8_t(image_.data()[image_.size()]));
}

uint8_t SummaryEntry::status() const { return page::status(reinterpret_cast<const uint8_t*>(image_.data())); }

uint32_t SummaryEntry::rowId() const { return page::rowId(reinterpret_cast<const uint8_t*>(image_.data())); }

bool SummaryEntry::leftOut(uint8_t column) const { return leftOut_.find(char(column)) != std::string_view::npos; }

}  // namespace db::tree
