// Each side's work; see Work.h.
#include "Work.h"

#include "Measure.h"
#include "Sqlite.h"
#include "db/sql/Database.h"
#include "recordmodel/Characters.h"
#include "recordmodel/Numbers.h"
#include "recordmodel/RecordTable.h"

namespace bench {

namespace {

void takeId(NextNumber& result, std::string_view id) {
  const int32_t candidate = records::truncated(records::numericValue(QString::fromUtf8(id.data(), qsizetype(id.size()))) + 1);
  if (result.next < candidate) result.next = candidate;
  ++result.rows;
}

}  // namespace

NextNumber ourNextNumber(db::Database& database) {
  NextNumber result;
  auto cursor = database.SQLSelect(records::allRecordNumbersStatement);
  require(cursor != nullptr, "our select of the ids: " + database.ErrorMessage());
  for (; !cursor->eof(); cursor->MoveNext()) takeId(result, cursor->IdxField(1)->StringValue());
  cursor->Close();
  database.Commit();
  return result;
}

NextNumber sqliteNextNumber(SqliteFile& file) {
  NextNumber result;
  SqliteStatement select(file.handle(), "select id from allpagestore where id > 0");
  while (select.step()) takeId(result, select.text(0));
  return result;
}

std::vector<records::SearchHit> ourSearch(db::Database& database, const QString& words) {
  std::vector<int32_t> numbers = {0};  // the header row "id"
  auto cursor = database.SQLSelect(records::allRecordNumbersStatement);
  require(cursor != nullptr, "our select of the ids: " + database.ErrorMessage());
  for (; !cursor->eof(); cursor->MoveNext())
    numbers.push_back(records::truncated(records::numericValue(QString::fromStdString(cursor->IdxField(1)->StringValue()))));
  cursor->Close();
  database.Commit();
  auto hits = records::findRecords(database, numbers, words, records::SearchColumn::Text);
  require(hits.outcome.done(), "our search: " + hits.outcome.reason().toStdString());
  return std::move(hits.value);
}

std::vector<Record> sqliteSearch(SqliteFile& file, const std::string& words) {
  SqliteStatement select(file.handle(), "select DATE, id, TEXT, URL from allpagestore where TEXT like ?");
  const std::string pattern = "%" + words + "%";
  select.bindText(1, pattern);
  std::vector<Record> rows;
  while (select.step()) {
    rows.push_back({std::string(select.text(1)), std::string(select.text(2)), std::string(select.text(3)),
                    std::string(select.text(0))});
  }
  return rows;
}

std::vector<records::SearchHit> hitsOf(const std::vector<Record>& rows, const QString& words) {
  const records::CaseFreeFinder finder(words);
  std::vector<records::SearchHit> hits;
  for (const Record& row : rows) {
    const QString text = QString::fromStdString(row.text);
    hits.push_back({std::stoi(row.id), records::firstCharacters(QString::fromStdString(row.date), 15),
                    QString::fromStdString(row.id), records::charactersFrom(text, finder.positionIn(text), 30),
                    records::firstCharacters(QString::fromStdString(row.keywords), 15)});
  }
  return hits;
}

std::string digest(const std::vector<records::SearchHit>& hits) {
  uint64_t hash = 14695981039346656037ull;
  const auto mix = [&hash](const QString& text) {
    for (const QChar c : text) hash = (hash ^ c.unicode()) * 1099511628211ull;
    hash = (hash ^ 0xFFFF) * 1099511628211ull;
  };
  for (const records::SearchHit& hit : hits) {
    mix(QString::number(hit.listIndex));
    mix(hit.date);
    mix(hit.id);
    mix(hit.textExtract);
    mix(hit.keyExtract);
  }
  return std::to_string(hits.size()) + " hits, digest " + std::to_string(hash);
}

}  // namespace bench
