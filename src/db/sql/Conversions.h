// Text-to-value and value-to-text rules: how texts given to the engine become stored
// values of a column type, and how stored values read back as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/tree/Tree.h"

namespace db::sql {

// Integer reading: a leading "-" makes the result negative and every decimal digit is taken
// in order, all other characters ignored ("1.5" → 15, "" → 0). Nothing wraps: a magnitude
// beyond kIntegerReadLimit reads as that limit, which lies outside every column's range, so
// callers can refuse a value too large for its column and compare by value.
constexpr int64_t kIntegerReadLimit = 1'000'000'000'000'000'000;
int64_t readInteger(std::string_view text);

// The runtime's Val: "&h", "&o", "&b" prefixes read hexadecimal, octal, binary; otherwise the
// longest leading decimal number after leading spaces (sign, digits, fraction, exponent); 0
// when there is none.
double val(std::string_view text);

// The runtime's Str: the shortest text that reads back to the same number; whole numbers
// without a fraction (2.5 → "2.5", 3.0 → "3").
std::string str(double value);
std::string str(float value);

// Year-month-day or hour:minute[:second] as three numbers; nullopt when the text has not the
// required parts or a part lies outside 0 to 65535.
struct Triple {
  uint16_t parts[3];
};
std::optional<Triple> readDate(std::string_view text);
std::optional<Triple> readTime(std::string_view text);

bool readBoolean(std::string_view text);  // true for "true" ignoring case

enum class Conversion { Ok, InvalidDate, InvalidTime, OutOfRange, LongValue, UnsupportedType };

// Encodes text as the value bytes of an item of the column type (as tree::Item::value holds
// them). A smallint or integer outside its range answers OutOfRange (nothing is encoded).
// Long types answer LongValue: their text is stored in sys$blob by the caller.
Conversion encodeValue(uint8_t type, std::string_view text, std::string& bytes);

// Value-to-text of a stored value; long values answer empty (the caller reassembles them).
std::string valueText(const tree::ColumnView& value);

// A stored smallint, integer, float or double as a number; nullopt for other types.
std::optional<double> numericValue(const tree::ColumnView& value);
// A well-formed smallint or integer value; none for a value of any other type. Its text
// (valueText) reads back by the integer rule as this same number.
std::optional<int64_t> wholeNumber(const tree::ColumnView& value);

}  // namespace db::sql
