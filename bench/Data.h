// The benchmark data: reproducible records as the program stores them, and the rows of the
// sorting table. Record n is made from the seed and n alone, so a file of any size can be
// written and checked again without holding its texts in memory.
//
// A page is 2 to 7 KB of words — ASCII and accented UTF-8 mixed — in sentences and
// paragraphs, ending in the stamp line of a save; its keywords are 1 to 5 words. One record
// in twenty holds the search word somewhere in its page, in one of three capitalisations.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

struct Record {
  std::string id;
  std::string text;      // TEXT: the page and its stamp line
  std::string keywords;  // URL
  std::string date;      // DATE: the stamp text
};

struct SortRow {
  int32_t number;
  std::string text;
};

// A splitmix64 sequence: the same numbers on every machine and compiler.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next();
  // Uniform in [low, high].
  int64_t between(int64_t low, int64_t high);

 private:
  uint64_t state_;
};

class DataSet {
 public:
  explicit DataSet(uint64_t seed = 20240801) : seed_(seed) {}

  // Record one is the welcome record a new database gets; records from 2 on are generated.
  Record record(int64_t number) const;
  // Row `index` of the sorting table: a number and a text of 1 to 5 words.
  SortRow sortRow(int64_t index) const;
  // The word the search cases look for (ASCII, so that case folding means the same to both
  // engines).
  static const char* searchWord() { return "lighthouse"; }

 private:
  uint64_t seed_;
};

}  // namespace bench
