// A page's bytes are writable only through DatabaseFile::change() (or allocatePage()), which
// records the change before handing them out: what the statement savepoint, the summaries and
// the change count rest on. Writing through a held page is a compile error.
#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include "db/pagestore/DatabaseFile.h"
#include "db/pagestore/PageLayout.h"
#include "support/TempDir.h"

namespace {

using db::pagestore::DatabaseFile;
using db::pagestore::PageBytes;
using db::pagestore::PageRef;
using namespace db::format;

static_assert(std::is_same_v<decltype(std::declval<const PageRef&>().image()), const uint8_t*>);
static_assert(std::is_same_v<decltype(std::declval<const PageRef&>().data()), const uint8_t*>);
static_assert(!std::is_constructible_v<PageBytes, uint8_t*>);
static_assert(!std::is_default_constructible_v<PageBytes>);

TEST(PagestoreChange, RecordsTheChangeBeforeItsBytesAreWritten) {
  dbtest::TempDir dir;
  db::OpenError error;
  auto file = DatabaseFile::create(dir.file("change.rdb"), error);
  ASSERT_TRUE(file) << error.detail;
  ASSERT_TRUE(file->commit());
  const uint32_t leaf = 1;  // sys$tables: an empty table leaf
  PageRef page;
  ASSERT_TRUE(file->usePage(leaf, page));
  file->keepSummary(leaf, "kept");
  ASSERT_EQ(file->summary(leaf), "kept");
  const uint64_t before = file->changeCount();
  const uint8_t byte = page.data()[0];

  file->beginStatement();
  PageBytes bytes = file->change(page);
  bytes.data()[0] = uint8_t(byte + 1);
  EXPECT_EQ(page.data()[0], uint8_t(byte + 1)) << "the same image, seen through the held page";
  EXPECT_GT(file->changeCount(), before);
  EXPECT_TRUE(file->summary(leaf).empty());
  EXPECT_TRUE(file->inWriteTransaction());

  page.reset();
  file->rollBackStatement();
  ASSERT_TRUE(file->usePage(leaf, page));
  EXPECT_EQ(page.data()[0], byte) << "the statement put the page back";
  EXPECT_FALSE(file->inWriteTransaction());
}

}  // namespace
