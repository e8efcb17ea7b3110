// Code-point walking over UTF-16 text, upper-casing each character on its own.
#include "records/Characters.h"

#include <QChar>

#include "records/Numbers.h"

namespace records {

namespace {

// The code point at unit and the number of units it takes (2 for a surrogate pair).
char32_t codePointAt(QStringView text, qsizetype unit, qsizetype* units) {
  const char16_t first = text[unit].unicode();
  // A surrogate without its partner counts as one character of one unit, so a walk over broken
  // text still advances.
  if (QChar::isHighSurrogate(first) && unit + 1 < text.size() && text[unit + 1].isLowSurrogate()) {
    *units = 2;
    return QChar::surrogateToUcs4(first, text[unit + 1].unicode());
  }
  *units = 1;
  return first;
}

}  // namespace

CaseFreeFinder::CaseFreeFinder(QStringView words) {
  for (qsizetype unit = 0, units = 1; unit < words.size(); unit += units)
    words_ += QChar::toUpper(codePointAt(words, unit, &units));
  // The table stays empty here: positionIn returns early for empty words and compares surrogate
  // pairs directly.
  if (words_.empty() || words_.front() > 0xffff) return;
  // Marks each unit whose upper case is the first character, such as 'a' and 'A' for "apple", so
  // positionIn can reject a place with one bit test.
  for (char32_t unit = 0; unit <= 0xffff; ++unit)
    if (QChar::toUpper(unit) == words_.front()) firstUnits_.set(unit);
}

// unit must be the start of a character; a text that ends before the words do is no match.
bool CaseFreeFinder::matchesAt(QStringView text, qsizetype unit) const {
  for (char32_t wanted : words_) {
    if (unit >= text.size()) return false;
    qsizetype units = 1;
    if (QChar::toUpper(codePointAt(text, unit, &units)) != wanted) return false;
    unit += units;
  }
  return true;
}

// The position counts characters from 1, and 0 means absent: "b" in a surrogate pair followed by
// "ab" gives 3.
qsizetype CaseFreeFinder::positionIn(QStringView text) const {
  if (words_.empty()) return 0;
  const bool firstOutsideBasicPlane = words_.front() > 0xffff;
  qsizetype character = 1;
  for (qsizetype unit = 0, units = 1; unit < text.size(); unit += units, ++character) {
    const char16_t first = text[unit].unicode();
    units = 1;
    if (QChar::isHighSurrogate(first)) {
      const char32_t codePoint = codePointAt(text, unit, &units);
      // units is already 2, so the loop steps over the whole pair.
      if (units == 2 && !firstOutsideBasicPlane) continue;
      if (units == 2 && QChar::toUpper(codePoint) != words_.front()) continue;
      if (units == 1 && !firstUnits_.test(first)) continue;
    } else if (!firstUnits_.test(first)) {
      continue;
    }
    if (matchesAt(text, unit)) return character;
  }
  return 0;
}

QString firstCharacters(const QString& text, int count) {
  return text.left(advanceCharacters(text, 0, count));
}

// start counts from 1 as positionIn does, so 3 skips two characters; 0 also means the beginning.
QString charactersFrom(const QString& text, qsizetype start, int count) {
  const qsizetype from = advanceCharacters(text, 0, int(std::max<qsizetype>(start, 1) - 1));
  return text.mid(from, advanceCharacters(text, from, count) - from);
}

}  // namespace records
