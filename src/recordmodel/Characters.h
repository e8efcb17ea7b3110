// Text operations that count characters (Unicode code points) from 1, as the search and its
// extracts do: the first occurrence of words in a text ignoring case, the first characters of
// a text and the characters from a position.
//
// Ignoring case compares character by character after upper-casing each character on its
// own (simple case mapping), so a text and its upper-cased form have the same length and
// positions found in one hold in the other.
//
// occursIn answers for stored bytes what positionIn answers for the text they are read as
// (StoredText.h), without decoding the text: a byte that is not part of valid UTF-8 is the
// character of its number and the reading starts again at the next byte, so a match can only
// begin at a byte that begins a character (words holding a lone surrogate are decided on the
// decoded text).
#pragma once

#include <QString>
#include <QStringView>
#include <bitset>
#include <string>
#include <string_view>

namespace recordmodel {

// Finds one text of words in many texts.
class CaseFreeFinder {
 public:
  explicit CaseFreeFinder(QStringView words);
  // The position of the first occurrence of the words in text, counted in characters from 1;
  // 0 when there is none or either text is empty.
  qsizetype positionIn(QStringView text) const;
  // Whether positionIn would find the words in the text these stored bytes are read as.
  bool occursIn(std::string_view utf8) const;

 private:
  bool matchesAt(QStringView text, qsizetype unit) const;
  bool matchesAt(const unsigned char* at, const unsigned char* end) const;

  std::u32string words_;  // upper-cased
  // The UTF-16 units whose upper case is the first character of the words; a character
  // outside the basic plane is tested on its own.
  std::bitset<0x10000> firstUnits_;
  // The first bytes of the UTF-8 forms of every character whose upper case is a given one;
  // the few there usually are, listed for a quick scan.
  struct LeadBytes {
    std::bitset<256> set;
    unsigned char list[4] = {};
    int count = 0;  // above 4: only the set holds them all
    bool allSingle = true;  // every one is a whole character (ASCII)
    void add(unsigned char byte);
  };
  LeadBytes first_, second_;  // of the first two characters of the words
  bool decodeFirst_ = false;  // the words hold a lone surrogate: occursIn decodes the text
};

// The first count characters of text (all of it when shorter).
QString firstCharacters(const QString& text, int count);
// count characters of text from the position start (counted from 1; a start below 1 counts
// as 1); shorter when the text ends earlier, empty when it ends before start.
QString charactersFrom(const QString& text, qsizetype start, int count);

}  // namespace recordmodel
