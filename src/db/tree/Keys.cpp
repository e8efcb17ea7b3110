// Key encoding: every piece sorts, byte by byte, in the natural order of its values, with
// NULL first.
#include "db/tree/Keys.h"

#include <algorithm>
#include <cstring>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/PageLayout.h"

namespace db::tree {

using namespace db::format;
namespace page = pagestore::page;

// Pieces are joined with no lengths between them, so each one marks its own end: a NULL is the
// single byte 0x00, and a value is 0x01 followed by a fixed number of bytes or by text closed with
// 0x00. The first byte alone therefore puts a NULL before every value of its column.
void appendKeyPiece(std::string& out, uint8_t type, std::string_view value) {
  if (type == type::kNone) {
    out.push_back('\0');
    return;
  }
  out.push_back('\x01');
  size_t start = out.size();
  switch (type) {
    case type::kSmallint:
    case type::kInteger:
    case type::kLongVarchar:
    case type::kLongVarbinary:
      out.append(value);
      // Flipping the sign bit moves negatives below the rest: the smallint -1, FF FF, becomes 7F
      // FF, while 0, 00 00, becomes 80 00.
      if (out.size() > start) out[start] = char(uint8_t(out[start]) ^ 0x80);
      break;
    case type::kFloat:
    case type::kDouble: {
      out.append(value);
      // The sign is read before the loop, since its first pass changes the byte that holds it.
      bool negative = out.size() > start && (uint8_t(out[start]) & 0x80);
      // A negative number has all its bits inverted, so that a larger magnitude sorts lower;
      // otherwise only the sign bit is flipped. As floats, -2.0 (C0 00 00 00) gives 3F FF FF FF,
      // -1.0 gives 40 7F FF FF and 1.0 gives BF 80 00 00.
      for (size_t i = start; i < out.size(); ++i)
        if (negative || i == start) out[i] = char(negative ? ~uint8_t(out[i]) : uint8_t(out[i]) ^ 0x80);
      break;
    }
    case type::kVarchar:
    case type::kRaw:
      for (char c : value) out.push_back(char(kCollation[uint8_t(c)]));
      out.push_back('\0');
      break;
    default:  // date, time, boolean: the stored bytes
      out.append(value);
      break;
  }
}

std::string encodeKey(const std::vector<Item>& values) {
  std::string key;
  for (const Item& item : values) appendKeyPiece(key, item.type, item.value);
  return key;
}

// Must give the same bytes as the catalog branch of leafKey, or a search by name would miss the
// stored entry.
std::string catalogKey(std::string_view name) {
  std::string key("\x01\x01", 2);
  for (char c : name) key.push_back(char(kCollation[uint8_t(c)]));
  key.push_back('\0');
  return key;
}

std::string rowIdKey(uint32_t rowId) {
  std::string key(4, '\0');
  bytes::put32(reinterpret_cast<uint8_t*>(key.data()), rowId);
  return key;
}

void leafKey(uint32_t leafKind, const KeyColumns& keyColumns, std::string_view entry, std::string& out) {
  out.clear();
  const auto* bytes = reinterpret_cast<const uint8_t*>(entry.data());
  if (leafKind == kCatalogLeaf) {
    // The stored length is capped at the bytes the entry has after kCatalogName: a length of 50
    // with 20 bytes present reads 20.
    uint32_t length = std::min<uint32_t>(bytes::get32(bytes + kCatalogNameLength), uint32_t(entry.size() - kCatalogName));
    out.append("\x01\x01", 2);
    for (uint32_t i = 0; i < length; ++i) out.push_back(char(kCollation[bytes[kCatalogName + i]]));
    out.push_back('\0');
  } else if (keyColumns.empty()) {
    out.append(entry.substr(kEntryRowId, 4));
  } else {
    for (uint8_t column : keyColumns) {
      // buildRowImage stores no item for a NULL, so a NULL key column comes back as the empty
      // ColumnView.
      ColumnView view = columnOf(entry, column);
      appendKeyPiece(out, view.type, view.bytes);
    }
  }
}

std::string_view interiorKey(std::string_view entry) { return entry.substr(kInteriorKey); }

int compareKeys(std::string_view a, std::string_view b) {
  size_t common = std::min(a.size(), b.size());
  // Empty keys skip memcmp, because an empty view may hold a null pointer. Callers can rely only
  // on the sign of the result.
  int c = common ? std::memcmp(a.data(), b.data(), common) : 0;
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool namesEqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (kUpperCase[uint8_t(a[i])] != kUpperCase[uint8_t(b[i])]) return false;
  return true;
}

}  // namespace db::tree
