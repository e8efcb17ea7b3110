// Row images: building one from column items, and finding a column in one. Items are a u8
// column id, a u8 type code and the value; texts and raw bytes carry a u32 length first.
#include <cstring>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/Format.h"
#include "db/tree/RowItems.h"
#include "db/tree/Tree.h"

namespace db::tree {

using namespace db::format;

namespace {

// Bytes of an item: column id and type code, then the value, with its u32 length first when
// its type has no fixed size.
size_t itemSize(uint32_t fixedValueSize, size_t valueSize) { return 2 + (fixedValueSize ? fixedValueSize : 4 + valueSize); }

}  // namespace

size_t varcharRowImageSize(std::initializer_list<size_t> textBytes) {
  size_t total = kLeafContent;
  for (size_t bytes : textBytes) total += itemSize(0, bytes);
  return total;
}

namespace {

template <typename Items>
Status buildImage(const Items& items, std::string& image) {
  size_t total = kLeafContent;
  for (const auto& item : items) {
    if (item.type == type::kNone) continue;
    const uint8_t fixed = kValueSizes[item.type];
    if (fixed == kNotStorable)
      return Status::error(code::kRowTooLarge, "Column " + std::to_string(item.column) + " has type " +
                                                   std::to_string(item.type) + ", which cannot be stored");
    if (fixed != 0 && item.value.size() != fixed)
      return Status::error(code::kRowTooLarge, "Column " + std::to_string(item.column) +
                                                   " has a value of the wrong size for its type");
    total += itemSize(fixed, item.value.size());
  }
  if (total > kPageCapacity)
    return Status::error(code::kRowTooLarge, "The row is " + std::to_string(total) +
                                                 " bytes long; a row can be at most " +
                                                 std::to_string(kPageCapacity) + " bytes");
  image.assign(total, '\0');
  auto* out = reinterpret_cast<uint8_t*>(image.data());
  bytes::put16(out + kEntryLength, uint16_t(total));
  uint8_t* at = out + kLeafContent;
  for (const auto& item : items) {
    if (item.type == type::kNone) continue;
    *at++ = item.column;
    *at++ = item.type;
    if (kValueSizes[item.type] == 0) {
      bytes::put32(at, uint32_t(item.value.size()));
      at += 4;
    }
    std::memcpy(at, item.value.data(), item.value.size());
    at += item.value.size();
  }
  return Status::ok();
}

}  // namespace

Status buildRowImage(const std::vector<Item>& items, std::string& image) { return buildImage(items, image); }

Status buildRowImage(const std::vector<ItemRef>& items, std::string& image) { return buildImage(items, image); }

bool itemsSound(std::string_view entry) {
  ItemReader items(entry);
  for (ItemView item; items.next(item);) {
  }
  return !items.damaged();
}

Status damagedRow(std::string_view entry) {
  const uint32_t rowId = entry.size() >= kLeafContent ? bytes::get32(reinterpret_cast<const uint8_t*>(entry.data()) + kEntryRowId) : 0;
  return Status::error(code::kDamaged, "The row with row ID " + std::to_string(rowId) +
                                           " is damaged: an item has a type that cannot be stored or runs past the row");
}

ColumnView columnOf(std::string_view rowImage, uint8_t column) {
  ItemReader items(rowImage);
  for (ItemView item; items.next(item);) {
    // The first item with the id wins, and later ones are ignored. An empty text still returns its
    // type, which tells it apart from an absent column. The view points into rowImage and lives no
    // longer than those bytes.
    if (item.column == column) return ColumnView{item.type, rowImage.substr(item.valueStart, item.end - item.valueStart)};
  }
  return ColumnView{};
}

}  // namespace db::tree
