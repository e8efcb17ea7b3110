// The guard of the pages read in place: a SIGBUS from outside its reads goes where it went
// before the guard, which stays; when another handler has taken SIGBUS, pages are read with
// ordinary reads, so a page the file no longer has is reported, never a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "db/pagestore/DatabaseFile.h"
#include "db/tree/Tree.h"
#include "support/CountingFileSystem.h"
#include "support/Rows.h"
#include "support/TempDir.h"
#include "tests/support/FaultInjection.h"

namespace {

using db::pagestore::DatabaseFile;
using namespace db::format;

// A file of about 80 pages.
void makeFile(const std::string& path) {
  auto file = dbtest::newDatabase(path);
  for (int32_t k = 1; k <= 2000; ++k) EXPECT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, k, std::string(300, 'x')));
  EXPECT_TRUE(file->close());
}

// The file of makeFile, opened, then cut short under the open file at a boundary of the
// system's pages (so that a mapped page past the new end faults).
std::unique_ptr<DatabaseFile> openedAndCutShort(const std::string& path) {
  makeFile(path);
  db::OpenError error;
  auto file = DatabaseFile::open(path, error);
  EXPECT_TRUE(file) << error.detail;
  EXPECT_EQ(::truncate(path.c_str(), off_t(pageOffset(40) / 4096 * 4096)), 0);
  return file;
}

// Whether a scan of the table stops with an error before its end.
bool scanIsCutShortWithAnError(DatabaseFile& file) {
  std::unique_ptr<db::tree::TreeCursor> cursor;
  if (!db::tree::TreeCursor::open(file, dbtest::kTable, {0}, std::nullopt, cursor)) return false;
  db::Status status;
  for (bool found = true; (status = cursor->next(&found)) && found;) {
  }
  return !status;
}

// A window of pages that the system did not hold whole is read with ordinary reads; once its
// pages have been asked for (and so read), they are looked at in place again.
TEST(PagestoreInPlace, AWindowNotHeldAtFirstIsLookedAtInPlaceOnceItsPagesWereRead) {
  dbtest::TempDir dir;
  makeFile(dir.file("a.rdb"));
  dbtest::CountingFileSystem counting;
  counting.maps = true;
  counting.cached = false;
  testsupport::ScopedFileSystem installed{counting};
  db::OpenError error;
  auto file = DatabaseFile::open(dir.file("a.rdb"), error, db::Links::Follow, db::Access::ReadOnly);
  ASSERT_TRUE(file) << error.detail;
  const auto lookedAtInPlace = [&] {
    int pages = 0;
    for (uint32_t page = 1; page < file->pageCount(); ++page)
      pages += file->lookAtPage(page, [](const uint8_t*) { return true; }) ? 1 : 0;
    return pages;
  };
  EXPECT_EQ(lookedAtInPlace(), 0);
  counting.cached = true;
  EXPECT_GT(lookedAtInPlace(), 0);
  file->abandon();
}

int foreignSignals = 0;

void countForeign(int) {
  if (++foreignSignals > 1) ::_exit(2);  // a fault of ours came here: the guard was gone
}

TEST(PagestoreInPlace, ASignalFromOutsideGoesToTheHandlerBeforeAndTheGuardStays) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a new process: the guard comes after countForeign
  EXPECT_EXIT(
      {
        struct sigaction counting = {};
        counting.sa_handler = countForeign;
        ::sigaction(SIGBUS, &counting, nullptr);
        dbtest::TempDir dir;
        auto file = openedAndCutShort(dir.file("a.rdb"));
        const bool first = scanIsCutShortWithAnError(*file);
        ::raise(SIGBUS);
        const bool second = scanIsCutShortWithAnError(*file);
        file->abandon();
        ::_exit(first && foreignSignals == 1 && second ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

void endAtOnce(int) { ::_exit(3); }

TEST(PagestoreInPlace, WhenAnotherHandlerTookSigbusPagesAreReadNotMapped) {
  dbtest::TempDir dir;
  auto guarded = openedAndCutShort(dir.file("a.rdb"));
  EXPECT_TRUE(scanIsCutShortWithAnError(*guarded));  // the guard is installed by now
  guarded->abandon();
  struct sigaction taking = {}, before;
  taking.sa_handler = endAtOnce;
  ASSERT_EQ(::sigaction(SIGBUS, &taking, &before), 0);
  auto file = openedAndCutShort(dir.file("b.rdb"));
  EXPECT_TRUE(scanIsCutShortWithAnError(*file));
  ::sigaction(SIGBUS, &before, nullptr);
  file->abandon();
}

}  // namespace
