// Reading the items of a row image in order, as every reader of rows does: a u8 column id, a
// u8 type code and the value (texts and raw bytes with a u32 length first). Reading ends at an
// item with a type code that cannot be stored, or one that runs past the entry's length: the
// row is damaged, and every reader reports it rather than take the items before for the row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "db/pagestore/Status.h"

namespace db::tree {

struct ItemView {
  uint8_t column;
  uint8_t type;
  size_t start;       // of the item (its column id) in the image
  size_t valueStart;  // of its value
  size_t end;         // just after it
};

class ItemReader {
 public:
  explicit ItemReader(std::string_view rowImage);
  // The next item; false once there is none.
  bool next(ItemView& item);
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
