// search: the record window's text search for a word over 20,000 records, with the results
// it shows (list index, date, number and both extracts) — against SQLite's LIKE '%word%'
// scan returning the same columns, with a page cache of the size of ours. Both databases
// stay open across the rounds, as a database stays open in the record window.
// search.first: the search users feel, the first one after opening — at every size of the
// growth cases, a new Database (or connection) per round opens the file, finds the next record
// number and searches, the file in the system's cache as read from the disk once; at 1,000
// records also in a fresh process each round (search.first.1000.fresh), as the user's first
// search after starting the program meets it, and so again pinned to one core (.one-core)
// and with every core of the machine busy (.busy).
#include "Cases.h"
#include "Files.h"
#include "Fresh.h"
#include "Sqlite.h"
#include "Work.h"
#include "db/Database.h"

namespace bench {

void searchCase(Context& context) {
  const FilePair files = recordFiles(context, context.amount(20000));
  auto database = db::Database::Open(files.ours);
  require(database != nullptr, "cannot open " + files.ours);
  SqliteFile file(files.sqlite);
  matchOurCache(file);
  const QString words = QString::fromLatin1(DataSet::searchWord());
  std::vector<recordmodel::SearchHit> ours;
  std::vector<recordmodel::SearchHit> theirs;
  const Medians medians = alternate(
      context.options.rounds, [&] { return seconds([&] { ours = ourSearch(*database, words); }); },
      [&] { return seconds([&] { theirs = sqliteSearch(file, DataSet::searchWord()); }); });
  const std::vector<recordmodel::SearchHit>& expected = theirs;
  require(!expected.empty() && ours == expected,
          "search: ours found " + digest(ours) + ", SQLite's rows give " + digest(expected));
  context.results.add(ratioFigure("search", medians, 1.0));
}

void firstSearchCase(Context& context) {
  for (const int64_t count : context.growthSizes()) {
    const FilePair files = recordFiles(context, count);
    cacheAsReadFromDisk(files);
    const std::string name = "search.first." + std::to_string(count);
    context.results.add(ratioFigure(name, firstSearchFresh(context, files), 1.0));
    if (count != context.growthSizes().front()) continue;
    context.results.add(ratioFigure(name + ".fresh", firstSearchInChild(context, files, {}, false), 1.0));
    context.results.add(
        ratioFigure(name + ".one-core", firstSearchInChild(context, files, {"taskset", "-c", "0"}, false), 1.0));
    context.results.add(ratioFigure(name + ".busy", firstSearchInChild(context, files, {}, true), 1.0));
  }
}

}  // namespace bench
