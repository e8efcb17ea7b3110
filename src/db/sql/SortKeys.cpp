// Sort keys; see SortKeys.h.
#include "db/sql/SortKeys.h"

#include <algorithm>

#include "db/pagestore/Format.h"
#include "db/sql/Conversions.h"

namespace db::sql {

namespace type = format::type;

namespace {

// Tags are compared before any content, so their ascending values place integers before texts and
// texts before unordered values.
constexpr char kIntegerTag = 1, kTextTag = 2, kUnorderedTag = 3;

// Appends the piece of one value; false when it ends the key (a value without order).
bool appendPiece(std::string& out, const tree::ColumnView& value, bool descending) {
  const size_t start = out.size();
  bool ordered = true;
  std::optional<double> number;
  if ((value.type == type::kSmallint || value.type == type::kInteger) && (number = numericValue(value))) {
    // Flipping the top bit makes unsigned order match signed order: -1 becomes 0x7FFFFFFF and 0
    // becomes 0x80000000, so -1 sorts first.
    const uint32_t biased = uint32_t(int32_t(*number)) ^ 0x80000000u;
    out.push_back(kIntegerTag);
    // The high byte goes first because keys are compared from the left.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(biased >> shift));
  } else if (value.type == type::kVarchar) {
    out.push_back(kTextTag);
    for (char c : value.bytes) {
      const uint8_t collated = format::kCollation[uint8_t(c)];
      out.push_back(char(collated));
      // The 255 keeps a collated zero inside a text apart from the 0 0 at its end, and sorts the
      // longer text after its prefix.
      if (collated == 0) out.push_back(char(0xFF));
    }
    out.append(2, '\0');
  } else {
    out.push_back(kUnorderedTag);
    ordered = false;
  }
  // Starts at this value's own piece, leaving earlier pieces in `out` as they are.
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
