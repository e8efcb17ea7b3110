// Work on a database opened anew; see Fresh.h.
#include "Fresh.h"

#include <cstdio>

#include "Child.h"
#include "Sqlite.h"
#include "Work.h"
#include "db/Database.h"

namespace bench {

void cacheAsReadFromDisk(const FilePair& files) {
  rereadIntoSystemCache(files.ours);
  rereadIntoSystemCache(files.sqlite);
}

Medians listFresh(Context& context, const FilePair& files, int64_t count, bool fromDisk) {
  NextNumber ours, theirs;
  const Medians medians = alternate(
      context.options.rounds,
      [&] {
        if (fromDisk) dropFromSystemCache(files.ours);
        return seconds([&] {
          auto database = db::Database::Open(files.ours);
          require(database != nullptr, "cannot open " + files.ours);
          ours = ourNextNumber(*database);
        });
      },
      [&] {
        if (fromDisk) dropFromSystemCache(files.sqlite);
        return seconds([&] {
          SqliteFile file(files.sqlite);
          theirs = sqliteNextNumber(file);
        });
      });
  require(ours == theirs && ours.next == count + 1,
          "list: next record number " + std::to_string(ours.next) + " from " + std::to_string(ours.rows) +
              " ids against SQLite's " + std::to_string(theirs.next) + " from " + std::to_string(theirs.rows));
  return medians;
}

Medians firstSearchFresh(Context& context, const FilePair& files) {
  const QString words = QString::fromLatin1(DataSet::searchWord());
  std::vector<records::SearchHit> ours;
  std::vector<records::SearchHit> theirs;
  NextNumber ourNext, theirNext;
  const Medians medians = alternate(
      context.options.rounds,
      [&] {
        return seconds([&] {
          auto database = db::Database::Open(files.ours);
          require(database != nullptr, "cannot open " + files.ours);
          ourNext = ourNextNumber(*database);
          ours = ourSearch(*database, words);
        });
      },
      [&] {
        return seconds([&] {
          SqliteFile file(files.sqlite);
          matchOurCache(file);
          theirNext = sqliteNextNumber(file);
          theirs = sqliteSearch(file, DataSet::searchWord());
        });
      });
  const std::vector<records::SearchHit>& expected = theirs;
  require(ourNext == theirNext && !expected.empty() && ours == expected,
          "first search: ours found " + digest(ours) + ", SQLite's rows give " + digest(expected));
  return medians;
}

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
    hits = sqliteSearch(file, DataSet::searchWord());
  }
  std::printf("next %d of %lld ids, %s\n", int(next.next), static_cast<long long>(next.rows), digest(hits).c_str());
  printPeakMemory();
  return 0;
}

Medians peakMemoryFresh(Context& context, const FilePair& files) {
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
  return medians;
}

Figure memoryFigure(const std::string& name, const Medians& megabytes) {
  constexpr double kLimitMegabytes = 64;
  return {name, megabytes.ours, megabytes.sqlite, "MB", "≤ 64 MB", megabytes.ours <= kLimitMegabytes};
}

}  // namespace bench
