// open: a 100,000-record file opened cold — a new Database (or connection) in each round, so
// that nothing of the file is held by the engine — and the next record number found by the
// scan of every id, the file in the system's cache as read from the disk once. For reference
// the same is measured with the files written out of the system's cache first (open.disk):
// then the disk decides, and it has to give our file, which is larger, in full.
#include "Cases.h"
#include "Fresh.h"

namespace bench {

void openCase(Context& context) {
  const int64_t count = context.amount(100000);
  const FilePair files = recordFiles(context, count);
  cacheAsReadFromDisk(files);
  context.results.add(ratioFigure("open", listFresh(context, files, count, false), 1.0));
  const Medians fromDisk = listFresh(context, files, count, true);
  context.results.add({"open.disk", fromDisk.ours, fromDisk.sqlite, "s", "", true});
}

}  // namespace bench
