// Record numbers and the text rules the record commands count with: the numeric value of a
// text, numbers written as decimal text, and lengths and positions in characters (Unicode
// code points: a character outside the Basic Multilingual Plane counts one and is never cut).
#pragma once

#include <QString>
#include <cstdint>
#include <string_view>

namespace recordmodel {

// The decimal number at the start of text: leading blanks (spaces and tabs) are skipped, then
// an optional sign, digits and an optional fraction are read. 0 when no digit starts the
// text ("12" gives 12, "-3x" gives -3, "id" and "" give 0).
double numericValue(const QString& text);
// The same for the text these UTF-8 bytes stand for (every character it reads is ASCII).
double numericValueOfUtf8(std::string_view utf8);

// value truncated toward zero to a 32-bit integer; values beyond the range are held at its
// ends, so a huge record number can never wrap around.
int32_t truncated(double value);

// A number as plain decimal text: 12 is "12".
QString decimalText(int32_t number);

// The number of characters of text.
int characterCount(const QString& text);

// The index (in UTF-16 units) just after `count` characters of text that start at the
// UTF-16 index `from`; the end of the text when fewer remain.
qsizetype advanceCharacters(const QString& text, qsizetype from, int count);

// text without any carriage return (character 13): what the record table stores.
QString withoutCarriageReturns(const QString& text);

}  // namespace recordmodel
