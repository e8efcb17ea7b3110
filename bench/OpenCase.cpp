// open: a 100,000-record file opened cold — a new Database (or connection), its file written
// out of the system's cache first, so that its pages come from the disk — and the next record
// number found by the scan of every id.
#include "Cases.h"
#include "Files.h"
#include "Sqlite.h"
#include "Work.h"
#include "db/sql/Database.h"

namespace bench {

void openCase(Context& context) {
  const FilePair files = recordFiles(context, context.amount(100000));
  NextNumber ours, theirs;
  const Medians medians = alternate(
      context.options.rounds,
      [&] {
        dropFromSystemCache(files.ours);
        return seconds([&] {
          auto database = db::Database::Open(files.ours);
          require(database != nullptr, "cannot open " + files.ours);
          ours = ourNextNumber(*database);
        });
      },
      [&] {
        dropFromSystemCache(files.sqlite);
        return seconds([&] {
          SqliteFile file(files.sqlite);
          theirs = sqliteNextNumber(file);
        });
      });
  require(ours == theirs && ours.next == context.amount(100000) + 1,
          "open: next record number " + std::to_string(ours.next) + " from " + std::to_string(ours.rows) +
              " ids against SQLite's " + std::to_string(theirs.next) + " from " + std::to_string(theirs.rows));
  context.results.add(ratioFigure("open", medians, 1.0));
}

}  // namespace bench
