// The search in one scan of allpagestore, read by the engine's parallel scan: the scan's
// threads test each row of a number asked for and cut its extracts; the calling thread counts
// the rows of every number in scan order and keeps the first seven rows of those numbers only
// that have a row that can be their hit.
#include "recordmodel/Search.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "db/Database.h"
#include "db/PeriodicTask.h"
#include "recordmodel/Characters.h"
#include "recordmodel/EngineReason.h"
#include "recordmodel/Numbers.h"
#include "recordmodel/RecordTable.h"
#include "recordmodel/StoredText.h"

namespace recordmodel {

namespace {

// The number whose decimal text ("id =" n compares texts: only equal bytes match) the id is.
std::optional<int32_t> numberOf(std::string_view id) {
  bool negative = !id.empty() && id.front() == '-';
  std::string_view digits = id.substr(negative ? 1 : 0);
  if (digits.empty() || digits.size() > 10 || (digits.front() == '0' && (digits.size() > 1 || negative)))
    return std::nullopt;
  int64_t value = 0;
  for (char digit : digits) {
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + (digit - '0');
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return int32_t(value);
}

// A number's rows can matter only up to the seventh (after at most six moves), and its hit
// test only up to the fifth (after four).
constexpr int kReachable = 7;
constexpr int kTestable = 5;

// The row the cursor is on after `moves` moves over a number held by `count` rows (a plain
// result starts its scan again after its end); `count` when that is the end.
int rowAfter(int moves, int count) { return moves % (count + 1); }

// What one row can give to a hit, as UTF-8 (the cells are short: most fit in a std::string
// without an allocation). The text extract exists only where the words occur.
struct RowShare {
  bool found = false;  // the words occur in the searched column
  std::string date;    // the first 15 characters of DATE
  std::string textExtract;
  std::string keyExtract;
};

// The fields of searchedColumnsStatement.
enum Field { dateField = 1, idField, textField, keysField };

// What the scan's threads share, none of it changed while they run: the numbers asked for,
// sorted, each one's place its slot; the words; which column is searched; and the slots whose
// rows are wanted (all when none are named).
struct Search {
  std::span<const int32_t> numbers;  // the list itself when its numbers rise, else `sorted`
  std::vector<int32_t> sorted;
  CaseFreeFinder finder;
  SearchColumn column;
  std::unordered_set<uint32_t> wanted;

  std::optional<uint32_t> slotOf(int32_t number) const {
    const auto at = std::lower_bound(numbers.begin(), numbers.end(), number);
    if (at == numbers.end() || *at != number) return std::nullopt;
    return uint32_t(at - numbers.begin());
  }

  RowShare share(const db::ScannedRow& row) const {
    RowShare share;
    const std::string_view searched = row.Field(column == SearchColumn::Text ? textField : keysField);
    share.found = finder.occursIn(searched);
    share.date = firstCharacters(storedText(row.Field(dateField)), 15).toStdString();
    if (column == SearchColumn::Text) {
      share.keyExtract = firstCharacters(storedText(row.Field(keysField)), 15).toStdString();
      if (share.found) {
        const QString text = storedText(searched);
        share.textExtract = charactersFrom(text, finder.positionIn(text), 30).toStdString();
      }
    } else {
      const QString keys = storedText(searched);
      share.keyExtract = charactersFrom(keys, share.found ? finder.positionIn(keys) : 0, 15).toStdString();
      if (share.found) share.textExtract = firstCharacters(storedText(row.Field(textField)), 30).toStdString();
    }
    return share;
  }
};

// The rows of one part of the scan that stand for numbers asked for, in scan order.
class SearchPart final : public db::ScanPart {
 public:
  explicit SearchPart(const Search& search) : search_(search) {}

  void Add(const db::ScannedRow& row) override {
    const auto number = numberOf(row.Field(idField));
    const auto slot = number ? search_.slotOf(*number) : std::nullopt;
    if (!slot || (!search_.wanted.empty() && !search_.wanted.count(*slot))) return;
    rows.push_back({*slot, search_.share(row)});
  }

  struct Row {
    uint32_t slot;
    RowShare share;
  };
  std::vector<Row> rows;

 private:
  const Search& search_;
};

// The first seven rows of a number, from the first one that may be its hit on; the rows before
// it, whose words did not occur, are fetched by a second scan when the hit needs them.
struct Kept {
  int first = 0;
  std::vector<std::optional<RowShare>> rows;  // by row index, as far as rows were kept

  void keep(int index, RowShare& share) {
    if (size_t(index) >= rows.size()) rows.resize(size_t(index) + 1);
    rows[size_t(index)] = std::move(share);
  }
  const RowShare* row(int index) const {
    return size_t(index) < rows.size() && rows[size_t(index)] ? &*rows[size_t(index)] : nullptr;
  }
};

// Runs the scan; hands every row of a wanted number to keep(slot, index, share) in scan order,
// `index` being what count(slot) gives: the row's place among the rows of its number. False
// when the scan was cut short by an error (which stays on the database).
template <typename Count, typename Keep>
bool scan(db::Database& database, const Search& search, Count count, Keep keep) {
  return database.ScanRows(
      searchedColumnsStatement, [&search] { return std::make_unique<SearchPart>(search); },
      [&](db::ScanPart& part) {
        for (SearchPart::Row& row : static_cast<SearchPart&>(part).rows) keep(row.slot, count(row.slot), row.share);
        db::runPeriodicTask();
      });
}

// A list in another order, or with a number twice, is searched for its numbers sorted once.
void sortNumbers(Search& search) {
  if (std::adjacent_find(search.numbers.begin(), search.numbers.end(), std::greater_equal<int32_t>()) ==
      search.numbers.end())
    return;
  search.sorted.assign(search.numbers.begin(), search.numbers.end());
  std::sort(search.sorted.begin(), search.sorted.end());
  search.sorted.erase(std::unique(search.sorted.begin(), search.sorted.end()), search.sorted.end());
  search.numbers = search.sorted;
}

// The first pass counts the rows of every number (a byte each: only the first seven rows
// matter) and keeps rows only for the numbers that have a row that may be their hit.
bool countAndKeep(db::Database& database, const Search& search, std::vector<uint8_t>& counts,
                  std::unordered_map<uint32_t, Kept>& kept) {
  return scan(
      database, search,
      [&counts](uint32_t slot) {
        const int count = counts[slot];
        counts[slot] = uint8_t(std::min(count + 1, 255));
        return count;
      },
      [&kept](uint32_t slot, int index, RowShare& share) {
        auto at = kept.find(slot);
        if (at == kept.end()) {
          if (!share.found || index >= kTestable) return;
          at = kept.emplace(slot, Kept{index, {}}).first;
        }
        if (index < kReachable) at->second.keep(index, share);
      });
}

// Drops the numbers whose tested row is not a hit. A hit whose date or key extract lies in a
// row before the first one kept (a number held by several rows, the words only in a later one)
// has its number wanted by the second pass, which fetches those rows.
void keepHitsOnly(Search& search, const std::vector<uint8_t>& counts, std::unordered_map<uint32_t, Kept>& kept) {
  for (auto at = kept.begin(); at != kept.end();) {
    const int count = counts[at->first];
    const int tested = rowAfter(4, count);
    const Kept& rows = at->second;
    if (tested == count || tested < rows.first || !rows.row(tested)->found) {
      at = kept.erase(at);
      continue;
    }
    const int keys = rowAfter(6, count);
    if (rows.first > 0 || (keys != count && keys < rows.first)) search.wanted.insert(at->first);
    ++at;
  }
}

bool fetchEarlierRows(db::Database& database, const Search& search, std::unordered_map<uint32_t, Kept>& kept) {
  std::unordered_map<uint32_t, int> counted;
  return scan(
      database, search, [&counted](uint32_t slot) { return counted[slot]++; },
      [&kept](uint32_t slot, int index, RowShare& share) {
        Kept& rows = kept.at(slot);
        if (index < rows.first) rows.keep(index, share);
      });
}

// The cells of every hit, made once per number (a number listed twice gives two hits that
// share their texts); each number's kept rows go as its cells are made.
std::unordered_map<uint32_t, SearchHit> cellsOfHits(const Search& search, const std::vector<uint8_t>& counts,
                                                    std::unordered_map<uint32_t, Kept>& kept) {
  std::unordered_map<uint32_t, SearchHit> cells;
  for (auto at = kept.begin(); at != kept.end(); at = kept.erase(at)) {
    const int count = counts[at->first];
    const Kept& rows = at->second;
    const auto cell = [&rows, count](int moves, std::string RowShare::*extract) {
      const int index = rowAfter(moves, count);
      const RowShare* row = index == count ? nullptr : rows.row(index);
      return row ? QString::fromStdString(row->*extract) : QString();
    };
    cells.emplace(at->first, SearchHit{0, cell(0, &RowShare::date),
                                       rowAfter(2, count) == count ? QString() : decimalText(search.numbers[at->first]),
                                       cell(4, &RowShare::textExtract), cell(6, &RowShare::keyExtract)});
  }
  return cells;
}

// The hits in list order; a number's cells move into its last hit.
std::vector<SearchHit> inListOrder(const std::vector<int32_t>& numbers, const Search& search,
                                   std::unordered_map<uint32_t, SearchHit> cells) {
  std::unordered_map<uint32_t, int> uses;
  for (int32_t number : numbers)
    if (const uint32_t slot = *search.slotOf(number); cells.count(slot)) ++uses[slot];
  std::vector<SearchHit> hits;
  hits.reserve(size_t(std::accumulate(uses.begin(), uses.end(), 0, [](int sum, const auto& use) { return sum + use.second; })));
  for (int index = 0; index < int(numbers.size()); ++index) {
    const uint32_t slot = *search.slotOf(numbers[index]);
    const auto at = cells.find(slot);
    if (at == cells.end()) continue;
    if (--uses[slot] == 0) {
      hits.push_back(std::move(at->second));
      cells.erase(at);
    } else {
      hits.push_back(at->second);
    }
    hits.back().listIndex = index;
  }
  return hits;
}

Result<std::vector<SearchHit>> cutShort(db::Database& database) {
  return {{},
          Outcome::failure(QStringLiteral("The search could not read every record, so no hits are shown! "
                                          "Nothing stored was changed. ") +
                           engineReason(database))};
}

}  // namespace

Result<std::vector<SearchHit>> findRecords(db::Database& database,
                                           const std::vector<int32_t>& numbers,
                                           const QString& words, SearchColumn column) {
  if (words.isEmpty()) return {};  // an empty text never occurs
  Search search{numbers, {}, CaseFreeFinder(words), column, {}};
  sortNumbers(search);
  std::vector<uint8_t> counts(search.numbers.size());
  std::unordered_map<uint32_t, Kept> kept;
  if (!countAndKeep(database, search, counts, kept)) return cutShort(database);
  keepHitsOnly(search, counts, kept);
  if (!search.wanted.empty() && !fetchEarlierRows(database, search, kept)) return cutShort(database);
  return {inListOrder(numbers, search, cellsOfHits(search, counts, kept)), {}};
}

}  // namespace recordmodel
