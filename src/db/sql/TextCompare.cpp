// Byte-table text comparisons; see TextCompare.h.
#include "db/sql/TextCompare.h"

#include <algorithm>

#include "db/pagestore/Format.h"

namespace db::sql {

using format::kCollation;
using format::kUpperCase;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast keeps bytes from 0x80 up from becoming negative table indexes where char is signed.
    if (kUpperCase[uint8_t(a[i])] != kUpperCase[uint8_t(b[i])]) return false;
  }
  return true;
}

int compareIgnoringCase(std::string_view a, std::string_view b) {
  // Without a zero byte, find() gives npos and substr() keeps the whole text.
  a = a.substr(0, a.find('\0'));
  b = b.substr(0, b.find('\0'));
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    int difference = int(kUpperCase[uint8_t(a[i])]) - int(kUpperCase[uint8_t(b[i])]);
    if (difference != 0) return difference;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// A zero byte is compared like other bytes here: "a\0b" comes after "a", while compareIgnoringCase
// finds the two equal.
int compareCollated(std::string_view a, std::string_view b) {
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    int difference = int(kCollation[uint8_t(a[i])]) - int(kCollation[uint8_t(b[i])]);
    if (difference != 0) return difference;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace db::sql
