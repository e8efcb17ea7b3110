// The structural check is bounded by what the file holds: it walks the pages the trees reach
// and the file's data, never the holes of a sparse file, however long that makes it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "db/pagestore/DatabaseFile.h"
#include "db/tree/Check.h"
#include "support/Rows.h"
#include "support/TempDir.h"
#include "tests/support/FaultInjection.h"

namespace {

using namespace db::format;
using testsupport::FaultyFileSystem;

TEST(CheckExtent, AFileMade8GbLongByAHoleWithGarbageAtItsEndIsJudgedByItsData) {
  dbtest::TempDir dir;
  const std::string path = dir.file("a.rdb");
  {
    auto file = dbtest::newDatabase(path);
    for (int32_t k = 1; k <= 50; ++k) ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, k, std::string(300, 'c')));
    ASSERT_TRUE(file->close());
  }
  const uint32_t last = uint32_t((uint64_t(8) << 30) / kPageSize);
  const std::string garbage(kPageSize, '\x5A');
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, garbage.data(), garbage.size(), off_t(pageOffset(last))), ssize_t(garbage.size()));
  ::close(fd);

  FaultyFileSystem counting;
  testsupport::ScopedFileSystem installed(counting);
  db::OpenError error;
  auto file = db::pagestore::DatabaseFile::openForInspection(path, error);
  ASSERT_TRUE(file) << error.detail;
  counting.reset();
  const std::vector<std::string> problems = db::tree::checkStructure(*file);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems.front().rfind("Page " + std::to_string(last) + " belongs to no tree", 0), 0u) << problems.front();
  EXPECT_LT(counting.count(FaultyFileSystem::kRead), 100u);  // the pages of its data, not a million holes
  file->abandon();
}

}  // namespace
