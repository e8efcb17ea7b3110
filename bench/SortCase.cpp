// sort: SELECT n, s … ORDER BY s, n of 1,000,000 rows (integer, varchar), every row read out.
// SQLite orders the texts with our engine's collation (registered as "clipnest"), so that
// both sides do the same work and, the order being total, give the rows in the same order.
#include "Cases.h"
#include "Files.h"
#include "Sqlite.h"
#include "db/Database.h"

namespace bench {

namespace {

// The count and a digest of the rows in the order they came.
struct Rows {
  int64_t count = 0;
  uint64_t hash = 14695981039346656037ull;

  void add(int64_t number, std::string_view text) {
    mix(std::string_view(reinterpret_cast<const char*>(&number), sizeof number));
    mix(text);
    ++count;
  }
  void mix(std::string_view bytes) {
    for (const char c : bytes) hash = (hash ^ uint8_t(c)) * 1099511628211ull;
    hash = (hash ^ 0x100) * 1099511628211ull;
  }
  bool operator==(const Rows&) const = default;
};

Rows sortOurs(db::Database& database) {
  Rows rows;
  auto cursor = database.SQLSelect("select n, s from sortrows order by s, n");
  require(cursor != nullptr, "our sort: " + database.ErrorMessage());
  for (; !cursor->eof(); cursor->MoveNext()) rows.add(cursor->IdxField(1)->IntegerValue(), cursor->IdxField(2)->StringValue());
  cursor->Close();
  require(!database.Error(), "our sort: " + database.ErrorMessage());
  return rows;
}

Rows sortSqlite(SqliteFile& file) {
  Rows rows;
  SqliteStatement select(file.handle(), "select n, s from sortrows order by s collate clipnest, n");
  while (select.step()) rows.add(select.integer(0), select.text(1));
  return rows;
}

}  // namespace

void sortCase(Context& context) {
  const int64_t count = context.amount(1000000);
  const FilePair files = sortFiles(context, count);
  auto database = db::Database::Open(files.ours);
  require(database != nullptr, "cannot open " + files.ours);
  SqliteFile file(files.sqlite);
  addClipnestCollation(file);
  Rows ours, theirs;
  const Medians medians = alternate(
      context.options.rounds, [&] { return seconds([&] { ours = sortOurs(*database); }); },
      [&] { return seconds([&] { theirs = sortSqlite(file); }); });
  require(ours == theirs && ours.count == count,
          "sort: ours gave " + std::to_string(ours.count) + " rows, SQLite " + std::to_string(theirs.count) +
              (ours.count == theirs.count ? ", in another order" : ""));
  context.results.add(ratioFigure("sort", medians, 2.0));
}

}  // namespace bench
