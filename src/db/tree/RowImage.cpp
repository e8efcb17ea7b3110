// Row images: building one from column items, and finding a column in one. Items are a u8
// column id, a u8 type code and the value; texts and raw bytes carry a u32 length first.
#include <optional>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/Format.h"
#include "db/tree/Tree.h"

namespace db::tree {

using namespace db::format;

namespace {

// Bytes of a fixed-size value, 0 for values with a length prefix, nullopt for a type
// code that cannot be stored.
std::optional<uint32_t> fixedValueSize(uint8_t type) {
  switch (type) {
    case type::kSmallint: return 2;
    case type::kInteger:
    case type::kFloat:
    case type::kLongVarchar:
    case type::kLongVarbinary: return 4;
    case type::kDouble: return 8;
    case type::kDate:
    case type::kTime: return 6;
    case type::kBoolean: return 1;
    case type::kVarchar:
    case type::kRaw: return 0;
    default: return std::nullopt;
  }
}

}  // namespace

Status buildRowImage(const std::vector<Item>& items, std::string& image) {
  size_t total = kLeafContent;
  for (const Item& item : items) {
    if (item.type == type::kNone) continue;
    std::optional<uint32_t> fixed = fixedValueSize(item.type);
    if (!fixed)
      return Status::error(code::kRowTooLarge, "Column " + std::to_string(item.column) + " has type " +
                                                   std::to_string(item.type) + ", which cannot be stored");
    if (*fixed != 0 && item.value.size() != *fixed)
      return Status::error(code::kRowTooLarge, "Column " + std::to_string(item.column) +
                                                   " has a value of the wrong size for its type");
    total += 2 + (*fixed ? *fixed : 4 + item.value.size());
  }
  if (total > kPageCapacity)
    return Status::error(code::kRowTooLarge, "The row is " + std::to_string(total) +
                                                 " bytes long; a row can be at most " +
                                                 std::to_string(kPageCapacity) + " bytes");
  image.assign(total, '\0');
  auto* out = reinterpret_cast<uint8_t*>(image.data());
  bytes::put16(out + kEntryLength, uint16_t(total));
  size_t at = kLeafContent;
  for (const Item& item : items) {
    if (item.type == type::kNone) continue;
    out[at++] = item.column;
    out[at++] = item.type;
    if (*fixedValueSize(item.type) == 0) {
      bytes::put32(out + at, uint32_t(item.value.size()));
      at += 4;
    }
    item.value.copy(image.data() + at, item.value.size());
    at += item.value.size();
  }
  return Status::ok();
}

ColumnView columnOf(std::string_view rowImage, uint8_t column) {
  const auto* p = reinterpret_cast<const uint8_t*>(rowImage.data());
  size_t end = rowImage.size();
  if (end >= 2) end = std::min<size_t>(end, bytes::get16(p));
  for (size_t at = kLeafContent; at + 2 <= end;) {
    uint8_t id = p[at];
    uint8_t type = p[at + 1];
    std::optional<uint32_t> fixed = fixedValueSize(type);
    if (!fixed) break;  // an unknown type ends the items
    size_t valueStart = at + 2;
    size_t valueSize = *fixed;
    if (valueSize == 0) {
      if (valueStart + 4 > end) break;
      valueSize = bytes::get32(p + valueStart);
      valueStart += 4;
    }
    if (valueSize > end - valueStart) break;
    if (id == column) return ColumnView{type, rowImage.substr(valueStart, valueSize)};
    at = valueStart + valueSize;
  }
  return ColumnView{};
}

}  // namespace db::tree
