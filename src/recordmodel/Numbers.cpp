// Numeric values of texts, decimal texts and counting in characters.
#include "recordmodel/Numbers.h"

#include <cmath>
#include <limits>

namespace records {

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}  // namespace

double numericValue(const QString& text) {
  qsizetype at = 0;
  while (at < text.size() && (text[at] == QLatin1Char(' ') || text[at] == QLatin1Char('\t'))) ++at;
  double sign = 1;
  if (at < text.size() && (text[at] == QLatin1Char('-') || text[at] == QLatin1Char('+'))) {
    if (text[at] == QLatin1Char('-')) sign = -1;
    ++at;
  }
  double value = 0;
  for (; at < text.size() && isDigit(text[at]); ++at) value = value * 10 + text[at].digitValue();
  if (at < text.size() && text[at] == QLatin1Char('.')) {
    double scale = 0.1;
    for (++at; at < text.size() && isDigit(text[at]); ++at, scale /= 10)
      value += text[at].digitValue() * scale;
  }
  return sign * value;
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

}  // namespace records
