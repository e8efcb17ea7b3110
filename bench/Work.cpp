// Each side's work; see Work.h.
#include "Work.h"

#include "Measure.h"
#include "Sqlite.h"
#include "db/pagestore/DatabaseFile.h"
#include "db/pagestore/Limits.h"
#include "db/Database.h"
#include "recordmodel/Characters.h"
#include "recordmodel/Numbers.h"
#include "recordmodel/RecordModel.h"
#include "recordmodel/RecordTable.h"

namespace bench {

namespace {

void takeId(NextNumber& result, std::string_view id) {
  const int32_t candidate = recordmodel::truncated(recordmodel::numericValue(QString::fromUtf8(id.data(), qsizetype(id.size()))) + 1);
  if (result.next < candidate) result.next = candidate;
  ++result.rows;
}

}  // namespace

NextNumber ourNextNumber(db::Database& database) {
  recordmodel::RecordState state;
  state.currentDatabase = database.shared_from_this();
  const auto listing = recordmodel::findNextRecordNumber(state);
  require(listing.outcome.done(), "our next record number: " + listing.outcome.reason().toStdString());
  return {state.nextRecordNumber, listing.value.rowCount()};
}

NextNumber sqliteNextNumber(SqliteFile& file) {
  NextNumber result;
  SqliteStatement select(file.handle(), "select id from allpagestore where id > 0");
  while (select.step()) takeId(result, select.text(0));
  return result;
}

void matchOurCache(SqliteFile& file) {
  file.exec("PRAGMA cache_size=-" + std::to_string(db::limits().pageCacheBytes / 1024));
}

std::vector<recordmodel::SearchHit> ourSearch(db::Database& database, const QString& words) {
  std::vector<int32_t> numbers = {0};  // the header row "id"
  {
    // The window reads the numbers from its list; the listing itself is not kept.
    recordmodel::RecordState state;
    state.currentDatabase = database.shared_from_this();
    const auto listing = recordmodel::listRecordNumbers(state);
    require(listing.outcome.done(), "our listing: " + listing.outcome.reason().toStdString());
    numbers.reserve(size_t(listing.value.rowCount()) + 1);
    for (int row = 0; row < listing.value.rowCount(); ++row)
      numbers.push_back(recordmodel::truncated(recordmodel::numericValue(listing.value.cell(row, 0))));
  }
  auto hits = recordmodel::findRecords(database, numbers, words, recordmodel::SearchColumn::Text);
  require(hits.outcome.done(), "our search: " + hits.outcome.reason().toStdString());
  return std::move(hits.value);
}

namespace {

QString decoded(std::string_view bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }

// The row the record window shows for a record found: extracts cut as the window cuts them,
// and as list index the record number (the benchmark files list record n at row n).
recordmodel::SearchHit hitOf(std::string_view id, std::string_view text, std::string_view keywords, std::string_view date,
                         const recordmodel::CaseFreeFinder& finder) {
  const QString page = decoded(text);
  return {std::stoi(std::string(id)), recordmodel::firstCharacters(decoded(date), 15), decoded(id),
          recordmodel::charactersFrom(page, finder.positionIn(page), 30), recordmodel::firstCharacters(decoded(keywords), 15)};
}

}  // namespace

std::vector<recordmodel::SearchHit> sqliteSearch(SqliteFile& file, const std::string& words) {
  SqliteStatement select(file.handle(), "select DATE, id, TEXT, URL from allpagestore where TEXT like ?");
  const std::string pattern = "%" + words + "%";
  select.bindText(1, pattern);
  const recordmodel::CaseFreeFinder finder(QString::fromStdString(words));
  std::vector<recordmodel::SearchHit> hits;
  while (select.step()) hits.push_back(hitOf(select.text(1), select.text(2), select.text(3), select.text(0), finder));
  return hits;
}

std::vector<recordmodel::SearchHit> hitsOf(const std::vector<Record>& rows, const QString& words) {
  const recordmodel::CaseFreeFinder finder(words);
  std::vector<recordmodel::SearchHit> hits;
  for (const Record& row : rows) hits.push_back(hitOf(row.id, row.text, row.keywords, row.date, finder));
  return hits;
}

std::string digest(const std::vector<recordmodel::SearchHit>& hits) {
  uint64_t hash = 14695981039346656037ull;
  const auto mix = [&hash](const QString& text) {
    for (const QChar c : text) hash = (hash ^ c.unicode()) * 1099511628211ull;
    hash = (hash ^ 0xFFFF) * 1099511628211ull;
  };
  for (const recordmodel::SearchHit& hit : hits) {
    mix(QString::number(hit.listIndex));
    mix(hit.date);
    mix(hit.id);
    mix(hit.textExtract);
    mix(hit.keyExtract);
  }
  return std::to_string(hits.size()) + " hits, digest " + std::to_string(hash);
}

}  // namespace bench
