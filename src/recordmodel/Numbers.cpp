// Numeric values of texts, decimal texts and counting in characters.
#include "recordmodel/Numbers.h"

#include <cmath>
#include <limits>

namespace recordmodel {

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Every character the reading takes is ASCII, so texts of QChar and of UTF-8 bytes read alike.
// `at(i)` gives character i of a text of `size` characters.
template <typename At>
double leadingNumber(At at, qsizetype size) {
  qsizetype i = 0;
  while (i < size && (at(i) == u' ' || at(i) == u'\t')) ++i;
  double sign = 1;
  if (i < size && (at(i) == u'-' || at(i) == u'+')) {
    if (at(i) == u'-') sign = -1;
    ++i;
  }
  double value = 0;
  for (; i < size && isDigit(at(i)); ++i) value = value * 10 + (at(i) - u'0');
  if (i < size && at(i) == u'.') {
    double scale = 0.1;
    for (++i; i < size && isDigit(at(i)); ++i, scale /= 10) value += (at(i) - u'0') * scale;
  }
  return sign * value;
}

}  // namespace

double numericValue(const QString& text) {
  return leadingNumber([&text](qsizetype i) { return text[i].unicode(); }, text.size());
}

double numericValueOfUtf8(std::string_view utf8) {
  // A byte of a character beyond ASCII is none of the characters read, as the character is not.
  const auto bytes = [&utf8](qsizetype i) { return char16_t(uint8_t(utf8[size_t(i)])); };
  return leadingNumber(bytes, qsizetype(utf8.size()));
}

int32_t truncated(double value) {
  if (std::isnan(value)) return 0;
  constexpr double lowest = std::numeric_limits<int32_t>::min();
  constexpr double highest = std::numeric_limits<int32_t>::max();
  if (value <= lowest) return std::numeric_limits<int32_t>::min();
  if (value >= highest) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::trunc(value));
}

QString decimalText(int32_t number) { return QString::number(number); }

qsizetype advanceCharacters(const QString& text, qsizetype from, int count) {
  qsizetype at = from;
  for (int taken = 0; taken < count && at < text.size(); ++taken) {
    const bool pair = text[at].isHighSurrogate() && at + 1 < text.size() &&
                      text[at + 1].isLowSurrogate();
    at += pair ? 2 : 1;
  }
  return at;
}

int characterCount(const QString& text) {
  int count = 0;
  for (qsizetype at = 0; at < text.size(); at = advanceCharacters(text, at, 1)) ++count;
  return count;
}

QString withoutCarriageReturns(const QString& text) {
  QString result = text;
  result.remove(QChar(13));
  return result;
}

}  // namespace recordmodel
