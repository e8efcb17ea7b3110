// The case-free finder and the character extracts: code-point walking over UTF-16 text and
// over stored UTF-8 bytes, upper-casing each character on its own (see Characters.h).
#include "recordmodel/Characters.h"

#include <QChar>
#include <algorithm>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recordmodel/Numbers.h"
#include "recordmodel/StoredText.h"

namespace recordmodel {

namespace {

// The code point at unit and the number of units it takes (2 for a surrogate pair).
char32_t codePointAt(QStringView text, qsizetype unit, qsizetype* units) {
  const char16_t first = text[unit].unicode();
  if (QChar::isHighSurrogate(first) && unit + 1 < text.size() && text[unit + 1].isLowSurrogate()) {
    *units = 2;
    return QChar::surrogateToUcs4(first, text[unit + 1].unicode());
  }
  *units = 1;
  return first;
}

unsigned char firstUtf8Byte(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<unsigned char>(codePoint);
  if (codePoint < 0x800) return static_cast<unsigned char>(0xC0 | (codePoint >> 6));
  if (codePoint < 0x10000) return static_cast<unsigned char>(0xE0 | (codePoint >> 12));
  return static_cast<unsigned char>(0xF0 | (codePoint >> 18));
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

char32_t upperCase(char32_t codePoint) {
  if (codePoint < 0x80) return codePoint >= 'a' && codePoint <= 'z' ? codePoint - ('a' - 'A') : codePoint;
  return QChar::toUpper(codePoint);
}

// Every character that upper-casing changes, as (upper case, character), in order: made
// once, so that finding the characters with a given upper case needs no walk through all.
const std::vector<std::pair<char32_t, char32_t>>& charactersByUpperCase() {
  static const auto table = [] {
    std::vector<std::pair<char32_t, char32_t>> pairs;
    for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
      if (QChar::isSurrogate(codePoint)) continue;
      const char32_t upper = QChar::toUpper(codePoint);
      if (upper != codePoint) pairs.emplace_back(upper, codePoint);
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  }();
  return table;
}

// The character whose valid UTF-8 form starts at `at`, and its length in *bytes; 0 bytes
// when the bytes there are not a valid form (overlong, a surrogate, beyond U+10FFFF, cut).
char32_t decodeUtf8(const unsigned char* at, const unsigned char* end, int* bytes) {
  const unsigned char first = *at;
  *bytes = 0;
  if (first < 0x80) {
    *bytes = 1;
    return first;
  }
  int length = 0;
  char32_t codePoint = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    codePoint = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    codePoint = first & 0x0F;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    codePoint = first & 0x07;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (end - at < length || at[1] < low || at[1] > high) return 0;
  for (int i = 1; i < length; ++i) {
    if (!isContinuation(at[i])) return 0;
    codePoint = (codePoint << 6) | (at[i] & 0x3F);
  }
  *bytes = length;
  return codePoint;
}

// Whether a character begins at the continuation byte `at` in the text from `begin`, read as
// stored text is read (StoredText.h): when no valid form that starts up to three bytes before
// it takes it in. (Every other byte begins one.)
bool continuationBeginsCharacter(const unsigned char* begin, const unsigned char* at, const unsigned char* end) {
  for (size_t back = 1; back <= 3 && back <= size_t(at - begin); ++back) {
    const unsigned char* lead = at - back;
    if (isContinuation(*lead)) continue;
    return utf8SequenceLength(std::string_view(reinterpret_cast<const char*>(lead), size_t(end - lead))) <= back;
  }
  return true;
}

bool beginsCharacter(const unsigned char* begin, const unsigned char* at, const unsigned char* end) {
  return !isContinuation(*at) || continuationBeginsCharacter(begin, at, end);
}

// Calls f for every character whose upper case is `upper`.
template <typename F>
void forEachWithUpperCase(char32_t upper, F f) {
  if (QChar::toUpper(upper) == upper) f(upper);
  const auto& changed = charactersByUpperCase();
  for (auto at = std::lower_bound(changed.begin(), changed.end(), std::pair<char32_t, char32_t>(upper, 0));
       at != changed.end() && at->first == upper; ++at)
    f(at->second);
}

}  // namespace

void CaseFreeFinder::LeadBytes::add(unsigned char byte) {
  allSingle = allSingle && byte < 0x80;
  if (set.test(byte)) return;
  set.set(byte);
  if (count < 4) list[count] = byte;
  ++count;
}

CaseFreeFinder::CaseFreeFinder(QStringView words) {
  for (qsizetype unit = 0, units = 1; unit < words.size(); unit += units)
    words_ += QChar::toUpper(codePointAt(words, unit, &units));
  if (words_.empty()) return;
  // A lone surrogate in the words matches nothing decoded.
  decodeFirst_ = std::any_of(words_.begin(), words_.end(), [](char32_t c) { return QChar::isSurrogate(c); });
  // A character of U+0080 to U+00FF is also a byte of its number that is not part of valid UTF-8.
  const auto addLeads = [](LeadBytes& lead, char32_t codePoint) {
    lead.add(firstUtf8Byte(codePoint));
    if (codePoint >= 0x80 && codePoint <= 0xFF) lead.add(static_cast<unsigned char>(codePoint));
  };
  forEachWithUpperCase(words_[0], [this, &addLeads](char32_t codePoint) {
    if (codePoint <= 0xffff) firstUnits_.set(codePoint);
    addLeads(first_, codePoint);
  });
  if (words_.size() > 1)
    forEachWithUpperCase(words_[1], [this, &addLeads](char32_t codePoint) { addLeads(second_, codePoint); });
}

bool CaseFreeFinder::matchesAt(QStringView text, qsizetype unit) const {
  for (char32_t wanted : words_) {
    if (unit >= text.size()) return false;
    qsizetype units = 1;
    if (upperCase(codePointAt(text, unit, &units)) != wanted) return false;
    unit += units;
  }
  return true;
}

bool CaseFreeFinder::matchesAt(const unsigned char* at, const unsigned char* end) const {
  for (char32_t wanted : words_) {
    if (at >= end) return false;
    int bytes = 0;
    char32_t codePoint = decodeUtf8(at, end, &bytes);
    if (bytes == 0) {  // a byte that is not part of valid UTF-8: the character of its number
      codePoint = *at;
      bytes = 1;
    }
    if (upperCase(codePoint) != wanted) return false;
    at += bytes;
  }
  return true;
}

bool CaseFreeFinder::occursIn(std::string_view utf8) const {
  if (words_.empty()) return false;
  if (decodeFirst_) return positionIn(storedText(utf8)) > 0;
  const auto* begin = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* at = begin;
  const auto* end = at + utf8.size();
#if defined(__SSE2__)
  // Sixteen bytes at a time: the places where a first character can begin (and, when the
  // first character is always one byte, where the second can begin right after it).
  const auto listed = [](const LeadBytes& lead) { return lead.count > 0 && lead.count <= 4; };
  if (listed(first_)) {
    const bool pairs = first_.allSingle && listed(second_);
    __m128i firsts[4], seconds[4];
    for (int i = 0; i < 4; ++i) {
      firsts[i] = _mm_set1_epi8(char(first_.list[i % first_.count]));
      seconds[i] = _mm_set1_epi8(char(pairs ? second_.list[i % second_.count] : 0));
    }
    const auto matching = [](const __m128i& block, const __m128i* bytes) {
      return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, bytes[0]), _mm_cmpeq_epi8(block, bytes[1])),
                          _mm_or_si128(_mm_cmpeq_epi8(block, bytes[2]), _mm_cmpeq_epi8(block, bytes[3])));
    };
    for (; end - at >= 17; at += 16) {
      __m128i candidates = matching(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), firsts);
      if (pairs)
        candidates = _mm_and_si128(candidates, matching(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1)), seconds));
      for (unsigned mask = unsigned(_mm_movemask_epi8(candidates)); mask != 0; mask &= mask - 1)
        if (beginsCharacter(begin, at + __builtin_ctz(mask), end) && matchesAt(at + __builtin_ctz(mask), end)) return true;
    }
  }
#endif
  for (; at < end; ++at)
    if (first_.set.test(*at) && beginsCharacter(begin, at, end) && matchesAt(at, end)) return true;
  return false;
}

qsizetype CaseFreeFinder::positionIn(QStringView text) const {
  if (words_.empty()) return 0;
  const bool firstOutsideBasicPlane = words_.front() > 0xffff;
  qsizetype character = 1;
  for (qsizetype unit = 0, units = 1; unit < text.size(); unit += units, ++character) {
    const char16_t first = text[unit].unicode();
    units = 1;
    if (QChar::isHighSurrogate(first)) {
      const char32_t codePoint = codePointAt(text, unit, &units);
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

QString charactersFrom(const QString& text, qsizetype start, int count) {
  const qsizetype from = advanceCharacters(text, 0, int(std::max<qsizetype>(start, 1) - 1));
  return text.mid(from, advanceCharacters(text, from, count) - from);
}

}  // namespace recordmodel
