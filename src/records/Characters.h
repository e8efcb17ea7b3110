// Text operations that count characters (Unicode code points) from 1, as the search and its
// extracts do: the first occurrence of words in a text ignoring case, the first characters of
// a text and the characters from a position.
//
// Ignoring case compares character by character after upper-casing each character on its
// own (simple case mapping), so a text and its upper-cased form have the same length and
// positions found in one hold in the other.
#pragma once

#include <QString>
#include <QStringView>
#include <bitset>
#include <string>

namespace records {

// Finds one text of words in many texts.
class CaseFreeFinder {
 public:
  explicit CaseFreeFinder(QStringView words);
  // The position of the first occurrence of the words in text, counted in characters from 1;
  // 0 when there is none or either text is empty.
  qsizetype positionIn(QStringView text) const;

 private:
  bool matchesAt(QStringView text, qsizetype unit) const;
  std::u32string words_;  // upper-cased
  // The UTF-16 units whose upper case is the first character of the words; a character
  // outside the basic plane is tested on its own.
  std::bitset<0x10000> firstUnits_;
};

// The first count characters of text (all of it when shorter).
QString firstCharacters(const QString& text, int count);
// count characters of text from the position start (counted from 1; a start below 1 counts
// as 1); shorter when the text ends earlier, empty when it ends before start.
QString charactersFrom(const QString& text, qsizetype start, int count);

}  // namespace records
