// One scan of allpagestore that keeps, per record number asked for, what its first seven rows
// can give to the search list, and the number of its rows.
#include "recordmodel/Search.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "db/sql/Database.h"
#include "db/sql/PeriodicTask.h"
#include "recordmodel/Characters.h"
#include "recordmodel/EngineReason.h"
#include "recordmodel/Numbers.h"
#include "recordmodel/RecordTable.h"

namespace records {

namespace {

QString decoded(std::string_view bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }

// What one row can give to a hit, as UTF-8 (the cells are short: most fit in a std::string
// without an allocation). Whether it is a hit is only known once the number's rows are
// counted, so every row keeps its key extract; the text extract exists only where the words
// occur, for only such a row can be the one tested.
struct RowShare {
  bool found = false;  // the words occur in the searched column
  std::string textExtract;
  std::string keyExtract;
};

// The rows that one record number selects, as far as the cursor can reach them.
struct NumberShare {
  static constexpr int reachable = 7;  // after at most six moves
  int count = 0;
  std::string date;  // of the first row
  RowShare first;
  std::vector<RowShare> more;

  RowShare* add() {
    const int index = count++;
    if (index >= reachable) return nullptr;
    if (index == 0) return &first;
    return &more.emplace_back();
  }
  // The row the cursor is on after that many moves; nil at the end.
  const RowShare* afterMoves(int moves) const {
    const int row = moves % (count + 1);
    if (row == count) return nullptr;
    return row == 0 ? &first : &more[size_t(row - 1)];
  }
};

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

std::string_view fieldView(db::DatabaseCursor& cursor, int index) {
  const auto field = cursor.IdxField(index);
  return field ? field->StringView() : std::string_view();
}

// The fields of searchedColumnsStatement.
enum Field { dateField = 1, idField, textField, keysField };

void fillShare(db::DatabaseCursor& cursor, const CaseFreeFinder& words, SearchColumn column, RowShare& row) {
  const std::string_view searched = fieldView(cursor, column == SearchColumn::Text ? textField : keysField);
  row.found = words.occursIn(searched);
  if (column == SearchColumn::Text) {
    row.keyExtract = firstCharacters(decoded(fieldView(cursor, keysField)), 15).toStdString();
    if (row.found) {
      const QString text = decoded(searched);
      row.textExtract = charactersFrom(text, words.positionIn(text), 30).toStdString();
    }
  } else {
    const QString keys = decoded(searched);
    row.keyExtract = charactersFrom(keys, row.found ? words.positionIn(keys) : 0, 15).toStdString();
    if (row.found) row.textExtract = firstCharacters(decoded(fieldView(cursor, textField)), 30).toStdString();
  }
}

QString cell(const RowShare* row, std::string RowShare::*extract) {
  return row ? QString::fromStdString(row->*extract) : QString();
}

}  // namespace

Result<std::vector<SearchHit>> findRecords(db::Database& database,
                                           const std::vector<int32_t>& numbers,
                                           const QString& words, SearchColumn column) {
  std::vector<SearchHit> hits;
  if (words.isEmpty()) return {};  // an empty text never occurs
  std::unordered_map<int32_t, NumberShare> byNumber;
  byNumber.reserve(numbers.size());
  for (int32_t number : numbers) byNumber.try_emplace(number);

  const CaseFreeFinder finder(words);
  const auto cursor = database.SQLSelect(searchedColumnsStatement);
  const QString failure = QStringLiteral("The search could not read every record, so no hits are "
                                         "shown! Nothing stored was changed. ");
  if (!cursor) return {{}, Outcome::failure(failure + engineReason(database))};
  for (; !cursor->eof(); cursor->MoveNext()) {
    const auto number = numberOf(fieldView(*cursor, idField));
    const auto found = number ? byNumber.find(*number) : byNumber.end();
    if (found != byNumber.end()) {
      NumberShare& share = found->second;
      if (share.count == 0) share.date = firstCharacters(decoded(fieldView(*cursor, dateField)), 15).toStdString();
      if (RowShare* row = share.add()) fillShare(*cursor, finder, column, *row);
    }
    db::runPeriodicTask();
  }
  cursor->Close();
  if (cursor->Error()) return {{}, Outcome::failure(failure + engineReason(*cursor))};

  for (int index = 0; index < int(numbers.size()); ++index) {
    const NumberShare& share = byNumber.at(numbers[index]);
    const RowShare* tested = share.afterMoves(4);
    if (tested == nullptr || !tested->found) continue;
    hits.push_back({index, QString::fromStdString(share.date),
                    share.afterMoves(2) ? decimalText(numbers[index]) : QString(),
                    QString::fromStdString(tested->textExtract), cell(share.afterMoves(6), &RowShare::keyExtract)});
  }
  return {std::move(hits), {}};
}

}  // namespace records
