// Text-to-value and value-to-text rules; see Conversions.h.
#include "db/sql/Conversions.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>

#include "db/pagestore/Format.h"
#include "db/sql/Bytes.h"
#include "db/sql/TextCompare.h"

namespace db::sql {

namespace type = format::type;

// Converts texts to stored value bytes and back, without keeping any state. encodeValue picks a
// reader by column type, checks the result and appends the bytes; numericValue and valueText
// decode them again once wellFormed has confirmed their length. The number readers do not reject
// odd characters: readInteger skips them and val stops at them. Refusals therefore come from the
// later range and part checks, which rely on readInteger stopping at its limit instead of
// wrapping.
int64_t readInteger(std::string_view text) {
  int64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') continue;
    // Below a tenth of the limit one more digit cannot overflow; from there on it reaches the limit.
    magnitude = magnitude < kIntegerReadLimit / 10 ? std::min(magnitude * 10 + (c - '0'), kIntegerReadLimit)
                                                   : kIntegerReadLimit;
  }
  // The sign counts only as the very first character: "-5" gives -5, but " -5" gives 5 and "12-3"
  // gives 123.
  return !text.empty() && text[0] == '-' ? -magnitude : magnitude;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The digits of one base after an "&h", "&o" or "&b" prefix.
double readRadix(std::string_view digits, int base) {
  // Summing in a double means a long run of digits cannot wrap; beyond 53 bits it loses precision
  // instead.
  double value = 0;
  for (char c : digits) {
    // 99 is above every base used, so a character that is no digit ends the number just as a digit
    // too large for the base does: "&hFFz" reads 255 and "&b102" reads 2.
    int digit = isDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                     : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
    if (digit >= base) break;
    value = value * base + digit;
  }
  return value;
}

}  // namespace

double val(std::string_view text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return 0;
  text.remove_prefix(start);
  // An "&" with any other letter falls through to the decimal scan, finds no digit there and gives
  // 0.
  if (text.size() >= 2 && text[0] == '&') {
    switch (text[1]) {
      case 'h': case 'H': return readRadix(text.substr(2), 16);
      case 'o': case 'O': return readRadix(text.substr(2), 8);
      case 'b': case 'B': return readRadix(text.substr(2), 2);
    }
  }
  // The longest leading decimal number, copied without a "+" for from_chars.
  std::string number;
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') number.push_back('-');
    ++i;
  }
  // Counts digits on both sides of the point, so ".5" and "5." are numbers while "-" and "." give
  // 0.
  size_t digits = 0;
  for (; i < text.size() && isDigit(text[i]); ++i, ++digits) number.push_back(text[i]);
  if (i < text.size() && text[i] == '.') {
    number.push_back('.');
    for (++i; i < text.size() && isDigit(text[i]); ++i, ++digits) number.push_back(text[i]);
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // The exponent is built apart and joined on only when a digit follows: "2e+3" reads 2000, but
    // "2e" and "2e+" read 2.
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) exponent.push_back(text[j++]);
    if (j < text.size() && isDigit(text[j])) {
      for (; j < text.size() && isDigit(text[j]); ++j) exponent.push_back(text[j]);
      number += exponent;
    }
  }
  double value = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves the value alone: huge magnitudes become infinite, tiny ones zero.
    bool negative = number[0] == '-';
    bool huge = number.find("e-") == std::string::npos;
    value = huge ? HUGE_VAL : 0.0;
    if (negative) value = -value;
  }
  return value;
}

namespace {

// Without a precision argument to_chars writes the shortest text that reads back to the same value
// of that type, and 64 characters are ample for it. The type matters: 0.1f gives "0.1", while the
// same value widened to double would give "0.10000000149011612".
template <typename Number>
std::string shortestText(Number value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Splits text at `separator` into two or three parts read by the integer rule.
std::optional<Triple> readParts(std::string_view text, char separator, bool secondsOptional) {
  // Parts not given stay 0, so the time "12:30" becomes 12, 30, 0.
  Triple triple{{0, 0, 0}};
  int count = 0;
  while (true) {
    size_t end = text.find(separator);
    // Reached with three parts stored only when another separator followed, as in "1-2-3-4";
    // stopping here also keeps the write below inside the array.
    if (count == 3) return std::nullopt;
    const int64_t part = readInteger(text.substr(0, end));
    // Checked before narrowing, so 65536 is refused and not stored as 0. An empty part reads as 0,
    // and there is no calendar check: month 13 passes.
    if (part < 0 || part > UINT16_MAX) return std::nullopt;
    triple.parts[count++] = uint16_t(part);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  if (count == 3 || (secondsOptional && count == 2)) return triple;
  return std::nullopt;
}

}  // namespace

std::string str(double value) { return shortestText(value); }
std::string str(float value) { return shortestText(value); }

std::optional<Triple> readDate(std::string_view text) { return readParts(text, '-', false); }
std::optional<Triple> readTime(std::string_view text) { return readParts(text, ':', true); }

bool readBoolean(std::string_view text) { return equalsIgnoringCase(text, "true"); }

// The output is cleared first and appended to only after the value has been accepted, so every
// answer other than Ok leaves it empty.
Conversion encodeValue(uint8_t columnType, std::string_view text, std::string& bytes) {
  bytes.clear();
  switch (columnType) {
    case type::kSmallint:
    case type::kInteger: {
      const int64_t value = readInteger(text);
      const bool small = columnType == type::kSmallint;
      // The comparison is made on the 64-bit value: 40000 for a smallint is refused here, where a
      // plain cast would have stored -25536.
      if (value < (small ? INT16_MIN : INT32_MIN) || value > (small ? INT16_MAX : INT32_MAX)) return Conversion::OutOfRange;
      if (small) {
        appendU16(bytes, uint16_t(value));
      } else {
        appendU32(bytes, uint32_t(value));
      }
      return Conversion::Ok;
    }
    case type::kVarchar: bytes.assign(text); return Conversion::Ok;
    case type::kFloat: appendFloat(bytes, float(val(text))); return Conversion::Ok;
    case type::kDouble: appendDouble(bytes, val(text)); return Conversion::Ok;
    case type::kBoolean: bytes.push_back(readBoolean(text) ? 1 : 0); return Conversion::Ok;
    case type::kDate:
    case type::kTime: {
      auto triple = columnType == type::kDate ? readDate(text) : readTime(text);
      if (!triple) return columnType == type::kDate ? Conversion::InvalidDate : Conversion::InvalidTime;
      // Three parts of two bytes each make up the six bytes that fixedWidth expects of dates and
      // times.
      for (uint16_t part : triple->parts) appendU16(bytes, part);
      return Conversion::Ok;
    }
    case type::kLongVarchar:
    case type::kLongVarbinary: return Conversion::LongValue;
    default: return Conversion::UnsupportedType;
  }
}

namespace {

// The width of the value bytes of each fixed-size type; 0 for types of any length.
size_t fixedWidth(uint8_t valueType) {
  switch (valueType) {
    case type::kSmallint: return 2;
    case type::kInteger: case type::kFloat: case type::kLongVarchar: case type::kLongVarbinary: return 4;
    case type::kDouble: return 8;
    case type::kDate: case type::kTime: return 6;
    case type::kBoolean: return 1;
    default: return 0;
  }
}

// Must hold before any fixed-size read, since the decoders index the bytes directly. Extra bytes
// are accepted, and types of width 0 pass at any length.
bool wellFormed(const tree::ColumnView& value) { return value.bytes.size() >= fixedWidth(value.type); }

}  // namespace

std::optional<double> numericValue(const tree::ColumnView& value) {
  if (!wellFormed(value)) return std::nullopt;
  switch (value.type) {
    // The cast to a signed type brings the sign back: stored 0xFFFF becomes -1, where the unsigned
    // value would be 65535.
    case type::kSmallint: return int16_t(readU16(value.bytes));
    case type::kInteger: return int32_t(readU32(value.bytes));
    case type::kFloat: return readFloat(value.bytes);
    case type::kDouble: return readDouble(value.bytes);
    default: return std::nullopt;
  }
}

std::optional<int64_t> wholeNumber(const tree::ColumnView& value) {
  if (!wellFormed(value)) return std::nullopt;
  switch (value.type) {
    case type::kSmallint: return int16_t(readU16(value.bytes));
    case type::kInteger: return int32_t(readU32(value.bytes));
    default: return std::nullopt;
  }
}

std::string valueText(const tree::ColumnView& value) {
  // A value too short for its type gives empty text, the same answer as NULL.
  if (!wellFormed(value)) return {};
  switch (value.type) {
    case type::kSmallint: return std::to_string(int16_t(readU16(value.bytes)));
    case type::kInteger: return std::to_string(int32_t(readU32(value.bytes)));
    case type::kVarchar:
    case type::kRaw: return std::string(value.bytes);
    case type::kFloat: return str(readFloat(value.bytes));
    case type::kDouble: return str(readDouble(value.bytes));
    case type::kBoolean: return value.bytes[0] ? "true" : "false";
    default: return {};  // NULL, date, time; long values are reassembled by the caller
  }
}

}  // namespace db::sql
