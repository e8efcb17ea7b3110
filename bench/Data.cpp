// The benchmark data generator; see Data.h.
#include "Data.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "recordmodel/RecordTable.h"
#include "shell/Maker.h"

namespace bench {

namespace {

// Common words first: a word is drawn with a bias towards the start of the list.
constexpr std::array<std::string_view, 96> kWords = {
    "the", "and", "of", "to", "a", "in", "is", "that", "for", "it", "was", "on", "with",
    "as", "at", "by", "this", "from", "or", "which", "but", "not", "are", "be", "have",
    "page", "note", "river", "morning", "letter", "garden", "window", "market", "winter",
    "café", "naïve", "résumé", "über", "straße", "niño", "façade", "crème", "brûlée",
    "déjà", "vu", "jalapeño", "Zürich", "København", "Ærø", "São", "Paulo", "Łódź",
    "smörgåsbord", "piñata", "coöperate", "fiancée", "garçon", "Málaga", "Ålesund",
    "œuvre", "señor", "çà", "élan", "hôtel", "Müller", "Dvořák", "Škoda", "żubr",
    "history", "station", "library", "kitchen", "evening", "paper", "journey", "harbour",
    "mountain", "village", "bridge", "candle", "orchard", "meadow", "thunder", "silver",
    "copper", "velvet", "pepper", "saffron", "cinnamon", "lemon", "olive", "walnut",
    "chestnut", "willow", "maple", "heron"};

// None of these forms occurs in kWords, so ordinary generated words cannot produce a hit by
// chance.
constexpr std::array<std::string_view, 3> kSearchForms = {"lighthouse", "Lighthouse", "LIGHTHOUSE"};

std::string_view word(Random& random) {
  // The square of a uniform draw favours the first words, as texts do.
  const uint64_t draw = uint64_t(random.between(0, 9999));
  // A draw of 5000 gives 25,000,000 * 96 / 100,000,000 = 24, so half of the draws fall on the
  // first 24 words; the highest draw, 9999, gives 95, the last index.
  return kWords[draw * draw * kWords.size() / (10000ull * 10000ull)];
}

std::string keywords(Random& random) {
  std::string text;
  for (int64_t n = random.between(1, 5); n > 0; --n) {
    if (!text.empty()) text += ' ';
    text += word(random);
  }
  return text;
}

// "M/d/yy h:mm:ss AM": the stamp text of the locale the benchmark files are written in.
std::string stampText(Random& random) {
  // Days stop at 28 so that the date exists in every month.
  const int64_t month = random.between(1, 12), day = random.between(1, 28), year = random.between(20, 24);
  const int64_t hour = random.between(1, 12), minute = random.between(0, 59), second = random.between(0, 59);
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d/%02d %d:%02d:%02d %s", int(month), int(day), int(year), int(hour),
                int(minute), int(second), random.between(0, 1) ? "PM" : "AM");
  return text;
}

// Sentences of words until the page holds `size` bytes, cut after a whole word.
std::string page(Random& random, size_t size, bool withSearchWord) {
  std::string text;
  // A value of `size` means no search word, because the loop below ends before the text gets that
  // long. Otherwise the word drawn at the first boundary at or after searchAt is replaced.
  size_t searchAt = withSearchWord ? size_t(random.between(0, int64_t(size) - 1)) : size;
  bool sentenceStart = true;
  while (text.size() < size) {
    std::string_view next = word(random);
    if (text.size() >= searchAt) {
      next = kSearchForms[size_t(random.between(0, 2))];
      searchAt = size;  // once
    }
    // The 2 leaves room for the separator before the word and a full stop after it, so the page
    // never exceeds `size`.
    if (text.size() + next.size() + 2 > size) break;
    if (!text.empty()) text += random.between(0, 40) == 0 ? '\n' : ' ';
    const size_t start = text.size();
    text += next;
    // Only ASCII letters are raised; a word starting with a multi-byte character, such as "über",
    // keeps its first byte, since changing that alone would break the UTF-8.
    if (sentenceStart && text[start] >= 'a' && text[start] <= 'z') text[start] = char(text[start] - 'a' + 'A');
    sentenceStart = random.between(0, 11) == 0;
    if (sentenceStart) text += '.';
  }
  return text;
}

}  // namespace

// The state moves on by a fixed step, and the shifts and multiplications scramble a copy of it.
// Unsigned arithmetic wraps around by definition, which the sequence relies on.
uint64_t Random::next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Takes the remainder by the size of the range, both ends included: for 1 to 5 it is 0 to 4, added
// to 1. `high` must not be below `low`.
int64_t Random::between(int64_t low, int64_t high) {
  return low + int64_t(next() % uint64_t(high - low + 1));
}

Record DataSet::record(int64_t number) const {
  Random random(seed_ ^ (uint64_t(number) * 0xD1B54A32D192ED03ull));
  Record record;
  record.id = std::to_string(number);
  record.date = stampText(random);
  if (number == 1) {
    record.text = recordmodel::welcomeText;
    record.keywords = shell::makerWebSite;
    return record;
  }
  const size_t size = size_t(random.between(2 * 1024, 7 * 1024));
  const bool withSearchWord = random.between(0, 19) == 0;
  record.text = page(random, size, withSearchWord) + "\nSAVED: " + record.date;
  record.keywords = keywords(random);
  return record;
}

// The inverted seed keeps row n from starting its generator in the same state as record n.
SortRow DataSet::sortRow(int64_t index) const {
  Random random(~seed_ ^ (uint64_t(index) * 0xD1B54A32D192ED03ull));
  SortRow row;
  row.number = int32_t(random.between(-1000000000, 1000000000));
  row.text = keywords(random);
  return row;
}

}  // namespace bench
