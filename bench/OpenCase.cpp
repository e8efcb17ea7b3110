// open: a 100,000-record file opened cold — a new Database (or connection) in each round, so
// that nothing of the file is held by the engine — and the next record number found by the
// scan of every id. The file's pages are in the system's cache as after their last read, for
// both sides alike: before the rounds both files are dropped from it and read through once,
// since pages cached as they were just written map more slowly than pages read from the
// disk. For reference the same is measured with the files written out of the system's cache
// first (open.disk): then the disk decides, and it has to give our file, which is larger, in
// full.
#include "Cases.h"
#include "Files.h"
#include "Sqlite.h"
#include "Work.h"
#include "db/sql/Database.h"

namespace bench {

namespace {

Medians openBoth(Context& context, const FilePair& files, bool fromDisk) {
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
  require(ours == theirs && ours.next == context.amount(100000) + 1,
          "open: next record number " + std::to_string(ours.next) + " from " + std::to_string(ours.rows) +
              " ids against SQLite's " + std::to_string(theirs.next) + " from " + std::to_string(theirs.rows));
  return medians;
}

}  // namespace

void openCase(Context& context) {
  const FilePair files = recordFiles(context, context.amount(100000));
  rereadIntoSystemCache(files.ours);
  rereadIntoSystemCache(files.sqlite);
  context.results.add(ratioFigure("open", openBoth(context, files, false), 1.0));
  const Medians fromDisk = openBoth(context, files, true);
  context.results.add({"open.disk", fromDisk.ours, fromDisk.sqlite, "s", "", true});
}

}  // namespace bench
