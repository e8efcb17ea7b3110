// Bounds of a scan in key order; see KeyRange.h.
#include "db/sql/KeyRange.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "db/pagestore/Format.h"
#include "db/sql/Bytes.h"
#include "db/tree/Keys.h"

namespace db::sql {

namespace type = format::type;

namespace {

uint8_t declaredType(const TableInfo& table, uint8_t column) {
  auto info = std::find_if(table.columns.begin(), table.columns.end(), [&](const ColumnInfo& c) { return c.id == column; });
  return info == table.columns.end() ? kNoType : info->type;
}

// For each byte, the smallest and the largest collated byte among those equal to it ignoring case.
struct CaseClasses {
  std::array<uint8_t, 256> smallest{}, largest{};
  CaseClasses() {
    for (int b = 0; b < 256; ++b) {
      smallest[b] = largest[b] = format::kCollation[b];
      for (int other = 0; other < 256; ++other) {
        if (format::kUpperCase[other] != format::kUpperCase[b]) continue;
        smallest[b] = std::min(smallest[b], format::kCollation[other]);
        largest[b] = std::max(largest[b], format::kCollation[other]);
      }
    }
  }
};

struct Bounds {
  std::optional<std::string> low, high;
  bool none = false;

  void raise(std::string bound) {
    if (!low || tree::compareKeys(bound, *low) > 0) low = std::move(bound);
  }
  void lower(std::string bound) {
    if (!high || tree::compareKeys(bound, *high) < 0) high = std::move(bound);
  }
};

std::string integerPiece(uint8_t columnType, int64_t value) {
  std::string bytes;
  if (columnType == type::kSmallint) {
    appendU16(bytes, uint16_t(value));
  } else {
    appendU32(bytes, uint32_t(value));
  }
  std::string piece;
  tree::appendKeyPiece(piece, columnType, bytes);
  return piece;
}

// A literal outside the column's range compares by value: beyond every stored one.
void boundInteger(uint8_t columnType, CompareOp op, int64_t value, Bounds& bounds) {
  const bool small = columnType == type::kSmallint;
  const int64_t least = small ? INT16_MIN : INT32_MIN, most = small ? INT16_MAX : INT32_MAX;
  const std::string notNull("\x01", 1);  // a missing value fails every comparison
  switch (op) {
    case CompareOp::Equal:
      if (value < least || value > most) {
        bounds.none = true;
        return;
      }
      bounds.raise(integerPiece(columnType, value));
      bounds.lower(integerPiece(columnType, value));
      return;
    case CompareOp::Greater:
    case CompareOp::GreaterEqual:
      if (value > most) bounds.none = true;
      bounds.raise(value < least ? notNull : integerPiece(columnType, value));
      return;
    case CompareOp::Less:
    case CompareOp::LessEqual:
      if (value < least) bounds.none = true;
      bounds.raise(notNull);
      bounds.lower(integerPiece(columnType, std::min(value, most)));
      return;
    default: return;
  }
}

void boundText(std::string_view text, Bounds& bounds) {
  static const CaseClasses classes;
  std::string low("\x01", 1), high("\x01", 1);
  for (char c : text) {
    low.push_back(char(classes.smallest[uint8_t(c)]));
    high.push_back(char(classes.largest[uint8_t(c)]));
  }
  low.push_back('\0');
  high.push_back('\0');
  bounds.raise(std::move(low));
  bounds.lower(std::move(high));
}

// The bounds the filter's predicates put on key column `column` alone.
Bounds columnBounds(const TableInfo& table, const Filter& filter, uint8_t column) {
  const uint8_t columnType = declaredType(table, column);
  Bounds bounds;
  for (size_t index : filter.implied()) {
    const BoundPredicate& predicate = filter.predicate(index);
    if (predicate.absent || predicate.column != column) continue;
    if (columnType == type::kSmallint || columnType == type::kInteger) {
      boundInteger(columnType, predicate.op, predicate.literal.integer, bounds);
    } else if (columnType == type::kVarchar && predicate.op == CompareOp::Equal) {
      boundText(predicate.literal.text, bounds);
    }
  }
  return bounds;
}

}  // namespace

bool KeyRange::beyond(std::string_view key) const {
  return high && tree::compareKeys(key.substr(0, high->size()), *high) > 0;
}

bool boundsEquality(const TableInfo& table, uint8_t column) {
  if (table.key.empty() || table.key.front() != column) return false;
  const uint8_t columnType = declaredType(table, column);
  return columnType == type::kSmallint || columnType == type::kInteger || columnType == type::kVarchar;
}

std::optional<KeyRange> keyRange(const TableInfo& table, const Filter& filter) {
  // Column by column while each one is held to a single piece: the bounds of the next key
  // column follow that piece (keys with that first piece lie together, in the order of the rest).
  std::string prefix;
  Bounds bounds;
  for (uint8_t column : table.key) {
    const Bounds next = columnBounds(table, filter, column);
    if (next.none) bounds.none = true;
    if (next.low) bounds.low = prefix + *next.low;
    if (next.high) bounds.high = prefix + *next.high;
    if (!next.low || !next.high || *next.low != *next.high) break;
    prefix += *next.low;
  }
  if (!bounds.low && !bounds.high && !bounds.none) return std::nullopt;
  KeyRange range;
  range.low = bounds.low.value_or("");
  range.high = bounds.high;
  range.none = bounds.none || range.beyond(range.low);
  return range;
}

}  // namespace db::sql
