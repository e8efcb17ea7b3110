// The engine holds no more than its budgets (Limits.h) say, whatever the size of the table it
// reads: with the budgets lowered far below a table's size, the heap a scan, a cursor's walk
// and a sort take stays within Limits::processBytes(). This executable counts the heap itself
// (its own operator new and delete), which is why it is not part of db_tests.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "db/pagestore/Limits.h"
#include "db/sql/ScanThreads.h"
#include "support/DatabaseHelpers.h"
#include "support/TemporaryFiles.h"

namespace {

std::atomic<size_t> liveBytes{0};
std::atomic<size_t> peakBytes{0};

void* counted(void* block) {
  if (!block) throw std::bad_alloc();
  const size_t live = liveBytes.fetch_add(malloc_usable_size(block)) + malloc_usable_size(block);
  for (size_t peak = peakBytes.load(); live > peak && !peakBytes.compare_exchange_weak(peak, live);) {
  }
  return block;
}

void uncounted(void* block) {
  if (!block) return;
  liveBytes.fetch_sub(malloc_usable_size(block));
  std::free(block);
}

}  // namespace

void* operator new(size_t size) { return counted(std::malloc(std::max<size_t>(size, 1))); }
void* operator new(size_t size, std::align_val_t align) {
  const size_t alignment = std::max(size_t(align), sizeof(void*));
  return counted(std::aligned_alloc(alignment, (std::max<size_t>(size, 1) + alignment - 1) / alignment * alignment));
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* block) noexcept { uncounted(block); }
void operator delete(void* block, size_t) noexcept { uncounted(block); }
void operator delete(void* block, std::align_val_t) noexcept { uncounted(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { uncounted(block); }

namespace db::testing {
namespace {

// Drops the rows it is given: what the caller keeps is the caller's.
class CountingPart final : public ScanPart {
 public:
  void Add(const ScannedRow& row) override { bytes += row.Field(2).size(); }
  size_t bytes = 0;
};

class ScanMemoryTest : public DatabaseTest {
 protected:
  // Rows of about 1 KB, some 30 MB: several times every budget below.
  void SetUp() override {
    DatabaseTest::SetUp();
    execute(*db_, {"create table t(n integer, body varchar)"});
    for (int n = 0; n < kRows; ++n) {
      DatabaseRecord record;
      record.Column("n", std::to_string(n));
      record.Column("body", std::string(1000 + n % 17, char('a' + n % 26)));
      db_->InsertRecord("t", record);
      ASSERT_FALSE(db_->Error()) << db_->ErrorMessage();
    }
    db_->Commit();
    db_.reset();
  }

  // The heap taken at its most by `work`, beyond what was held before it.
  template <typename Work>
  static size_t heapTakenBy(Work work) {
    const size_t before = liveBytes.load();
    peakBytes = before;
    work();
    return peakBytes.load() - before;
  }

  static constexpr int kRows = 30000;
};

TEST_F(ScanMemoryTest, ATableFarLargerThanTheBudgetsIsReadWithinThem) {
  Limits small;
  small.pageCacheBytes = 1 << 20;
  small.summaryBytes = 256 << 10;
  small.keptRowBytes = 256 << 10;
  small.sortBytes = 256 << 10;
  small.changedPageBytes = 1 << 20;
  small.deferredRowBytes = 64 << 10;
  small.inPlaceReadBytes = 256 << 10;
  small.scanReadBytes = 64 << 10;
  small.scanAheadBytes = 1 << 20;
  small.scanThreads = 4;
  dbtest::ScopedLimits lowered(small);
  sql::fixFreeCores(4);  // the scan's threads, whatever the machine's load
  const size_t budget = small.processBytes();
  db_ = Database::Open(path());
  ASSERT_TRUE(db_);

  struct Case {
    const char* name;
    std::function<void()> work;
  };
  size_t scanned = 0;
  const std::vector<Case> cases = {
      {"parallel scan", [&] {
         ASSERT_TRUE(db_->ScanRows("select n, body from t", [] { return std::make_unique<CountingPart>(); },
                                   [&](ScanPart& part) { scanned += static_cast<CountingPart&>(part).bytes; }));
       }},
      {"the same scan again (its rows are too many to keep)", [&] {
         ASSERT_TRUE(db_->ScanRows("select n, body from t", [] { return std::make_unique<CountingPart>(); },
                                   [&](ScanPart& part) { scanned += static_cast<CountingPart&>(part).bytes; }));
       }},
      {"cursor walk", [&] {
         auto cursor = db_->SQLSelect("select body from t where n >= 0");
         ASSERT_TRUE(cursor);
         for (; !cursor->eof(); cursor->MoveNext()) scanned += cursor->IdxField(1)->StringView().size();
         EXPECT_FALSE(cursor->Error()) << cursor->ErrorMessage();
       }},
      {"sort", [&] {
         auto cursor = db_->SQLSelect("select body, n from t order by body desc, n");
         ASSERT_TRUE(cursor);
         for (; !cursor->eof(); cursor->MoveNext()) scanned += cursor->IdxField(1)->StringView().size();
         EXPECT_FALSE(cursor->Error()) << cursor->ErrorMessage();
       }},
  };
  for (const Case& c : cases) {
    scanned = 0;
    const size_t taken = heapTakenBy(c.work);
    EXPECT_GT(scanned, size_t(kRows) * 1000) << c.name;  // every row was read
    EXPECT_LE(taken, budget) << c.name << ": " << taken << " bytes against budgets of " << budget;
  }
  sql::fixFreeCores(0);
}

}  // namespace
}  // namespace db::testing
