// One scan of allpagestore that keeps, per record number asked for, the extracts of its first
// seven rows and the number of its rows.
#include "records/Search.h"

#include <array>
#include <string>
#include <unordered_map>

#include "db/sql/Database.h"
#include "records/Characters.h"
#include "records/Numbers.h"
#include "ui/Services.h"

namespace records {

namespace {

// A row's share of the results: what the cells and the hit test take from it.
struct RowExtracts {
  QString date;
  QString id;
  QString textExtract;
  QString keyExtract;
  qsizetype position = 0;  // of the words in the searched column
};

// The rows that one record number selects, as far as the cursor can reach them.
struct NumberRows {
  static constexpr int reachable = 7;  // after at most six moves
  int count = 0;
  std::array<RowExtracts, reachable> rows;

  // The row the cursor is on after that many moves; nil at the end.
  const RowExtracts* afterMoves(int moves) const {
    const int row = moves % (count + 1);
    return row == count ? nullptr : &rows[row];
  }
};

QString fieldText(db::DatabaseCursor& cursor, const char* name) {
  const auto field = cursor.Field(name);
  return field ? QString::fromStdString(field->StringValue()) : QString();
}

RowExtracts extractsOf(db::DatabaseCursor& cursor, const CaseFreeFinder& words,
                       SearchColumn column) {
  RowExtracts row;
  row.date = firstCharacters(fieldText(cursor, "DATE"), 15);
  row.id = fieldText(cursor, "id");
  const QString text = fieldText(cursor, "TEXT");
  const QString keys = fieldText(cursor, "URL");
  if (column == SearchColumn::Text) {
    row.position = words.positionIn(text);
    row.textExtract = charactersFrom(text, row.position, 30);
    row.keyExtract = firstCharacters(keys, 15);
  } else {
    row.position = words.positionIn(keys);
    row.textExtract = firstCharacters(text, 30);
    row.keyExtract = charactersFrom(keys, row.position, 15);
  }
  return row;
}

}  // namespace

std::vector<SearchHit> findRecords(db::Database& database, const std::vector<int32_t>& numbers,
                                   const QString& words, SearchColumn column) {
  std::vector<SearchHit> hits;
  if (words.isEmpty()) return hits;  // an empty text never occurs
  // "id =" n compares the id's bytes with n's decimal digits: only equal texts match.
  std::unordered_map<std::string, NumberRows> byId;
  for (int32_t number : numbers) byId.try_emplace(decimalText(number).toStdString());

  const CaseFreeFinder finder(words);
  if (auto cursor = database.SQLSelect("Select * from allpagestore")) {
    for (; !cursor->eof(); cursor->MoveNext()) {
      const auto id = cursor->Field("id");
      const auto found = id ? byId.find(id->StringValue()) : byId.end();
      if (found != byId.end()) {
        NumberRows& rows = found->second;
        if (rows.count < NumberRows::reachable) rows.rows[rows.count] = extractsOf(*cursor, finder, column);
        ++rows.count;
      }
      ui::Yield();
    }
    cursor->Close();
  }

  for (int index = 0; index < int(numbers.size()); ++index) {
    const NumberRows& rows = byId.at(decimalText(numbers[index]).toStdString());
    const RowExtracts* tested = rows.afterMoves(4);
    if (tested == nullptr || tested->position == 0) continue;
    const RowExtracts* withId = rows.afterMoves(2);
    const RowExtracts* withKeys = rows.afterMoves(6);
    hits.push_back({index, rows.rows[0].date, withId ? withId->id : QString(),
                    tested->textExtract, withKeys ? withKeys->keyExtract : QString()});
  }
  return hits;
}

}  // namespace records
