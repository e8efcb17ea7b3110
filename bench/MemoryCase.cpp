// memory: the peak resident memory of a fresh process that opens a 100,000-record file,
// finds the next record number and runs the text search — our engine with the record model,
// and SQLite with its LIKE scan — measured per process; ours must stay within 128 MB
// whatever the file's size. Both children print what they found, which must agree.
#include <cstdio>

#include "Cases.h"
#include "Child.h"
#include "Files.h"
#include "Sqlite.h"
#include "Work.h"
#include "db/sql/Database.h"

namespace bench {

namespace {

constexpr double kLimitMegabytes = 128;

}  // namespace

int memoryChild(const std::string& side, const std::string& path) {
  const QString words = QString::fromLatin1(DataSet::searchWord());
  NextNumber next;
  std::vector<records::SearchHit> hits;
  if (side == "ours") {
    auto database = db::Database::Open(path);
    require(database != nullptr, "cannot open " + path);
    next = ourNextNumber(*database);
    hits = ourSearch(*database, words);
  } else {
    SqliteFile file(path);
    next = sqliteNextNumber(file);
    hits = hitsOf(sqliteSearch(file, DataSet::searchWord()), words);
  }
  std::printf("next %d of %lld ids, %s\n", int(next.next), static_cast<long long>(next.rows), digest(hits).c_str());
  printPeakMemory();
  return 0;
}

void memoryCase(Context& context) {
  const FilePair files = recordFiles(context, context.amount(100000));
  std::string ours, theirs;
  const Medians medians = alternate(
      context.options.rounds,
      [&] {
        const ChildRun run = runChild({"memory", "ours", files.ours});
        ours = run.output;
        return run.peakMegabytes;
      },
      [&] {
        const ChildRun run = runChild({"memory", "sqlite", files.sqlite});
        theirs = run.output;
        return run.peakMegabytes;
      });
  require(ours == theirs, "memory: ours found " + ours + "SQLite's " + theirs);
  context.results.add({"memory", medians.ours, medians.sqlite, "MB", "≤ 128 MB", medians.ours <= kLimitMegabytes});
}

}  // namespace bench
