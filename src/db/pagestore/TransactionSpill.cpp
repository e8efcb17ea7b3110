// The changed pages of a write transaction past its budget (Limits::changedPageBytes): they
// wait in the transaction's temporary file (SpillFile.h) instead of memory, and nothing of
// them reaches the database before the commit, which reads them from there as it writes them
// (DatabaseFile.cpp). Putting a statement back, and a rollback, deal with them where they lie.
#include <cstring>
#include <vector>

#include "db/pagestore/Limits.h"
#include "db/pagestore/DatabaseFileImpl.h"

namespace db::pagestore {

using format::kPageSize;

// Moves the changed pages nobody has held for the longest to the file while more than the
// budget are in memory. A page that cannot be written stays where it is; the failure is
// reported by the next use of a page, and spilling waits until then.
void DatabaseFile::Impl::spillPastBudget() {
  const size_t budget = limits().changedPageBytes / kPageSize;
  while (spillFailure.isOk() && cache->changedInMemory() > budget) {
    CachedPage* page = cache->spillable();
    if (!page) return;  // every changed page is held
    Status written = spill.put(page->number, page->image(), page->changedIndex, page->savepoint);
    if (!written) {
      spillFailure = Status::error(written.code(), "A changed page could not be set aside in a temporary file (" +
                                                       written.message() + "); the statement was not made");
      return;
    }
    cache->takeSpillable(page);
    cache->discard(page);
  }
}

// Page `number`, which waits in the file, into the cache as the changed page it was.
Status DatabaseFile::Impl::takeBackSpilled(uint32_t number, CachedPage** out) {
  const SpilledPage spilled = *spill.find(number);
  CachedPage* page = cache->obtain();
  Status read = spill.read(spilled, page->bytes_);  // in no index yet: its bytes are filled here
  if (!read) {
    cache->discard(page);
    return read;
  }
  cache->putBackSpilled(page, number, spilled.changedIndex, spilled.savepoint);
  spill.drop(number);
  *out = page;
  return Status::ok();
}

// A page the failed statement changed, as it was at the statement's mark: its earlier image
// put back, or, when it was as the file holds it, dropped from the cache or the spill file.
void DatabaseFile::Impl::putBackStatementPage(const SavedPage& saved) {
  CachedPage* cached = cache->find(saved.number);
  const SpilledPage* spilled = spill.find(saved.number);
  if (saved.image) {
    if (!cached && spilled) {  // comes back into memory, with the image held for it already
      cached = cache->obtain();
      cache->putBackSpilled(cached, saved.number, spilled->changedIndex, spilled->savepoint);
      spill.drop(saved.number);
    }
    if (cached) std::memcpy(cached->bytes_, saved.image.get(), kPageSize);  // the change count rose for what is put back
  } else if (cached) {
    cache->forget(cached, saved.purgeOnly);
  } else if (spilled) {
    spill.drop(saved.number);
    if (saved.purgeOnly) cache->dropPurgeOf(saved.number);
  }
}

// The rollback's flip of the entries of the pages that wait in the file, each read, flipped
// and written back. A failure leaves some flipped: flipping them again changes nothing.
Status DatabaseFile::Impl::flipSpilledEntries() {
  std::vector<uint8_t> image(kPageSize);
  for (const auto& [number, spilled] : spill.pages()) {
    DB_RETURN_IF_ERROR(spill.read(spilled, image.data()));
    flipEntries(image.data());
    DB_RETURN_IF_ERROR(spill.write(spilled, image.data()));
  }
  return Status::ok();
}

void DatabaseFile::Impl::endSpill() {
  spill.clear();
  spillFailure = Status();
}

}  // namespace db::pagestore
