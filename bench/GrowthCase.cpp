// growth: how the costs grow with the file, at 1,000, 10,000, 100,000 and 400,000 records
// (and 1,000,000 with --million), so that a cost growing faster than the work shows. At each
// size: list.N, opening and finding the next record number with the file in the system's
// cache as read from the disk once; memory.N, the peak resident memory of a fresh process that
// opens, lists and searches; save.N, one more record saved and committed into a copy of the
// file opened and listed as the record window has it (the sides take turns, one save each);
// size.N, the two files' sizes; list.disk.N, the listing with the file dropped from the
// system's cache first, and list.disk.N.cat, the same against its floor: reading our file
// through as cat does, from the disk too (cat's time in SQLite's column).
#include <filesystem>

#include "Cases.h"
#include "Fresh.h"
#include "Sqlite.h"
#include "Work.h"
#include "db/Database.h"
#include "recordmodel/RecordModel.h"
#include "recordmodel/RecordTable.h"
#include "shell/AppGlobals.h"

namespace bench {

namespace {

double megabytes(const std::string& path) { return double(std::filesystem::file_size(path)) / (1 << 20); }

void removeCopy(const std::string& path) {
  std::filesystem::remove(path);
  std::filesystem::remove(path + "-journal");
}

Medians saveOneMore(Context& context, const FilePair& files, int64_t count) {
  const FilePair copies = {files.ours + ".save", files.sqlite + ".save"};
  removeCopy(copies.ours);
  removeCopy(copies.sqlite);
  std::filesystem::copy_file(files.ours, copies.ours);
  std::filesystem::copy_file(files.sqlite, copies.sqlite);
  NextNumber ours, theirs;
  Medians medians;
  {
    shell::AppGlobals globals;
    globals.currentDatabase = db::Database::Open(copies.ours);
    require(globals.currentDatabase != nullptr, "cannot open " + copies.ours);
    globals.nextRecordNumber = ourNextNumber(*globals.currentDatabase).next;
    SqliteFile file(copies.sqlite);
    sqliteNextNumber(file);
    SqliteStatement insert(file.handle(), "insert into allpagestore(id, TEXT, URL, DATE) values (?, ?, ?, ?)");
    int64_t ourNext = count + 1, theirNext = count + 1;
    medians = alternate(
        context.options.rounds,
        [&] {
          const Record record = context.data.record(ourNext++);
          const recordmodel::RecordRow row{QString::fromStdString(record.id), QString::fromStdString(record.text),
                                       QString::fromStdString(record.keywords), QString::fromStdString(record.date)};
          return seconds([&] { require(recordmodel::insertRecord(globals, row).done(), "save " + record.id); });
        },
        [&] {
          const Record record = context.data.record(theirNext++);
          insert.bindText(1, record.id);
          insert.bindText(2, record.text);
          insert.bindText(3, record.keywords);
          insert.bindText(4, record.date);
          return seconds([&] {
            insert.step();
            insert.reset();
          });
        });
    ours = ourNextNumber(*globals.currentDatabase);
    theirs = sqliteNextNumber(file);
    globals.currentDatabase->Close();
  }
  require(ours == theirs && ours.next == count + 1 + context.options.rounds,
          "save: ours ends at " + std::to_string(ours.next) + " of " + std::to_string(ours.rows) + " ids, SQLite's at " +
              std::to_string(theirs.next) + " of " + std::to_string(theirs.rows));
  removeCopy(copies.ours);
  removeCopy(copies.sqlite);
  return medians;
}

}  // namespace

void growthCase(Context& context) {
  for (const int64_t count : context.growthSizes()) {
    const std::string size = std::to_string(count);
    const FilePair files = recordFiles(context, count);
    cacheAsReadFromDisk(files);
    context.results.add(ratioFigure("list." + size, listFresh(context, files, count, false), 1.0));
    context.results.add(memoryFigure("memory." + size, peakMemoryFresh(context, files)));
    const Medians save = saveOneMore(context, files, count);
    context.results.add({"save." + size, save.ours, save.sqlite, "s", "", true});
    context.results.add({"size." + size, megabytes(files.ours), megabytes(files.sqlite), "MB", "", true});
    context.results.add(ratioFigure("list.disk." + size, listFresh(context, files, count, true), 1.2));
    context.results.add(ratioFigure("list.disk." + size + ".cat", listFromDiskAgainstCat(context, files, count), 1.1));
  }
}

}  // namespace bench
