// Page summaries for the table trees (see pagestore/PageSummary.h): which items are short,
// how the summary of a table leaf page is made, and how its entries are read.
//
// An item is short when its value has at most kShortValue bytes. The short image of an entry
// is its 10-byte header, with the length field counting the short image, followed by its
// short items in their order; once an item of a column is left out, every later item of that
// column is left out too, so a column found in the short image is the one the whole entry
// gives (the first item with its id), and a column left out is read from the page. The ids
// of the columns left out follow the short image: a count, then the ids. A page is summarised
// only when its short images take at most a quarter of its used bytes — where they would take
// more, reading the page costs little more than reading its summary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "db/pagestore/PageSummary.h"

namespace db::tree {

constexpr size_t kShortValue = 24;

// The summary of a table leaf page image; null when it is not worth keeping.
std::shared_ptr<pagestore::PageSummary> summarize(const uint8_t* pageImage);

// Entry `index` of a summary.
class SummaryEntry {
 public:
  SummaryEntry(const pagestore::PageSummary& summary, size_t index);

  std::string_view image() const { return image_; }  // the short image
  uint8_t status() const;
  uint32_t rowId() const;
  // Whether items of the column were left out (the page holds its value).
  bool leftOut(uint8_t column) const;

 private:
  std::string_view image_;
  std::string_view leftOut_;
};

}  // namespace db::tree
