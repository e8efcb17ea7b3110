// Page summaries for the table trees (see pagestore/PageSummary.h): which items are short,
// how the summary of a table leaf page is made, and how it is read.
//
// A summary is a u16 count of the page's used bytes, a u16 count of entries, then per entry
// the u16 offset of the entry in the page and the u16 offset of its short image in the
// summary, then the short images. A short image is the entry's 10-byte header, with the
// length field counting the short image, followed by its short items in their order; once an
// item of a column is left out, every later item of that column is left out too, so a column
// found in the short image is the one the whole entry gives (the first item with its id), and
// a column left out is read from the page. After the image come a u8 count and the ids of the
// columns left out. An item is short when its value has at most kShortValue bytes. A page is
// summarised only when its summary takes at most a quarter of its used bytes — where it would
// take more, reading the page costs little more than reading its summary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace db::tree {

constexpr size_t kShortValue = 16;

// Writes the summary of a page image into out (of `capacity` bytes) and returns its size; 0
// when the page is no table leaf, or its summary is not worth keeping or does not fit. It
// allocates nothing, so it can read a page in place.
size_t summarizeInto(const uint8_t* pageImage, char* out, size_t capacity);

// The most a summary worth keeping can take.
constexpr size_t kLargestSummary = 8192 / 4;

// Entry `index` of a summary.
class SummaryEntry {
 public:
  SummaryEntry(std::string_view summary, size_t index);

  std::string_view image() const { return image_; }  // the short image
  uint8_t status() const;
  uint32_t rowId() const;
  // Whether items of the column were left out (the page holds its value).
  bool leftOut(uint8_t column) const;

 private:
  std::string_view image_;
  std::string_view leftOut_;
};

// The page-wide fields of a summary.
uint32_t summarizedUsed(std::string_view summary);
size_t summarizedEntries(std::string_view summary);
uint32_t summarizedOffset(std::string_view summary, size_t index);  // of the entry in the page

}  // namespace db::tree
