// Reading the items of a row image in order, as every reader of rows does: a u8 column id, a
// u8 type code and the value (texts and raw bytes with a u32 length first). Reading ends at an
// item with a type code that cannot be stored, or one that runs past the entry's length: the
// row is damaged, and every reader reports it rather than take the items before for the row.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/Format.h"
#include "db/pagestore/Status.h"

namespace db::tree {

// Bytes of a fixed-size value by type code: 0 for values with a u32 length first,
// kNotStorable for a type code that cannot be stored.
constexpr uint8_t kNotStorable = 0xFF;
inline constexpr std::array<uint8_t, 256> kValueSizes = [] {
  namespace type = format::type;
  std::array<uint8_t, 256> sizes{};
  sizes.fill(kNotStorable);
  sizes[type::kSmallint] = 2;
  sizes[type::kInteger] = sizes[type::kFloat] = sizes[type::kLongVarchar] = sizes[type::kLongVarbinary] = 4;
  sizes[type::kDouble] = 8;
  sizes[type::kDate] = sizes[type::kTime] = 6;
  sizes[type::kBoolean] = 1;
  sizes[type::kVarchar] = sizes[type::kRaw] = 0;
  return sizes;
}();

struct ItemView {
  uint8_t column;
  uint8_t type;
  size_t start;       // of the item (its column id) in the image
  size_t valueStart;  // of its value
  size_t end;         // just after it
};

class ItemReader {
 public:
  explicit ItemReader(std::string_view rowImage) : image_(rowImage), at_(format::kLeafContent), end_(rowImage.size()) {
    if (end_ >= 2) end_ = std::min<size_t>(end_, bytes::get16(reinterpret_cast<const uint8_t*>(rowImage.data())));
  }
  // The next item; false once there is none. (Inline: every reader of rows runs it for each item.)
  bool next(ItemView& item) {
    const auto* p = reinterpret_cast<const uint8_t*>(image_.data());
    if (at_ + 2 > end_) return false;
    const uint8_t fixed = kValueSizes[p[at_ + 1]];
    if (fixed == kNotStorable) return false;  // an unknown type ends the items
    size_t valueStart = at_ + 2;
    size_t valueSize = fixed;
    if (valueSize == 0) {
      if (valueStart + 4 > end_) return false;
      valueSize = bytes::get32(p + valueStart);
      valueStart += 4;
    }
    if (valueSize > end_ - valueStart) return false;
    item = {p[at_], p[at_ + 1], at_, valueStart, valueStart + valueSize};
    at_ = item.end;
    return true;
  }
  // Once next() answered false: whether the items ended before the entry did.
  bool damaged() const { return at_ != end_; }

 private:
  std::string_view image_;
  size_t at_;
  size_t end_;
};

// Whether every item of the leaf entry (or short image of a summary entry) reads, to its end.
bool itemsSound(std::string_view entry);
// The read error of a row whose items do not read to its end, naming the row by its row ID.
Status damagedRow(std::string_view entry);

}  // namespace db::tree
