// Reading the items of a row image in order, as every reader of rows does: a u8 column id, a
// u8 type code and the value (texts and raw bytes with a u32 length first). Reading ends at an
// item with a type code that cannot be stored, or one that runs past the entry's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

 private:
  std::string_view image_;
  size_t at_;
  size_t end_;
};

}  // namespace db::tree
