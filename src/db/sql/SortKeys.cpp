// Sort keys; see SortKeys.h.
#include "db/sql/SortKeys.h"

#include <algorithm>
#include <optional>

#include "db/pagestore/Format.h"
#include "db/sql/Bytes.h"

namespace db::sql {

namespace type = format::type;

namespace {

// Tags are compared before any content, so their ascending values place integers before texts and
// texts before unordered values.
constexpr char kIntegerTag = 1, kTextTag = 2, kUnorderedTag = 3;

// The value of a smallint or integer as its order reads it; none for other values.
std::optional<int32_t> orderedInteger(const tree::ColumnView& value) {
  if (value.type == type::kSmallint && value.bytes.size() >= 2) return int16_t(readU16(value.bytes));
  if (value.type == type::kInteger && value.bytes.size() >= 4) return int32_t(readU32(value.bytes));
  return std::nullopt;
}

// Appends the piece of one value; false when it ends the key (a value without order).
bool appendPiece(std::string& out, const tree::ColumnView& value, bool descending) {
  const size_t start = out.size();
  bool ordered = true;
  if (const std::optional<int32_t> number = orderedInteger(value)) {
    const uint32_t biased = uint32_t(*number) ^ 0x80000000u;
    const char piece[5] = {kIntegerTag, char(biased >> 24), char(biased >> 16), char(biased >> 8), char(biased)};
    out.append(piece, sizeof piece);
  } else if (value.type == type::kVarchar) {
    // At most two bytes for each, and the tag and the end: written in place, then trimmed.
    out.resize(start + 3 + 2 * value.bytes.size());
    char* at = out.data() + start;
    *at++ = kTextTag;
    for (char c : value.bytes) {
      const uint8_t collated = format::kCollation[uint8_t(c)];
      *at++ = char(collated);
      if (collated == 0) *at++ = char(0xFF);
    }
    *at++ = '\0';
    *at++ = '\0';
    out.resize(size_t(at - out.data()));
  } else {
    out.push_back(kUnorderedTag);
    ordered = false;
  }
  if (descending)
    std::for_each(out.begin() + ptrdiff_t(start), out.end(), [](char& c) { c = char(~uint8_t(c)); });
  return ordered;
}

}  // namespace

void appendSortKey(std::string& out, const std::vector<tree::ColumnView>& fields, const std::vector<SortKey>& keys) {
  for (const SortKey& key : keys) {
    if (!appendPiece(out, fields[key.field], key.descending)) return;
  }
  for (size_t field = 0; field < fields.size(); ++field) {
    const bool isKey = std::any_of(keys.begin(), keys.end(), [field](const SortKey& key) { return key.field == field; });
    if (!isKey && !appendPiece(out, fields[field], false)) return;
  }
}

}  // namespace db::sql
