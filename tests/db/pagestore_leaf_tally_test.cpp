// The one pass over a table leaf that counts its live entries: it accepts exactly the leaves
// the page check accepts (a damaged one is left to the page cache, which reports it), and
// counts the live entries and tells whether the first read's purge would take any.
#include <gtest/gtest.h>

#include <vector>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/PageLayout.h"

namespace {

using namespace db::format;
namespace page = db::pagestore::page;
namespace bytes = db::bytes;

constexpr uint32_t kNow = 50;  // the current transaction

struct Entry {
  uint32_t length;
  uint8_t status;
  uint32_t transaction;
};

// A page image of `kind` holding `entries` back to back, `used` their lengths' sum unless given.
std::vector<uint8_t> leaf(const std::vector<Entry>& entries, uint32_t kind = kTableLeaf, int used = -1) {
  std::vector<uint8_t> image(kPageSize, 0);
  bytes::put32(image.data() + kPageKind, kind);
  uint32_t at = 0;
  for (const Entry& entry : entries) {
    uint8_t* start = page::data(image.data()) + at;
    bytes::put16(start + kEntryLength, uint16_t(entry.length));
    if (entry.length > kEntryStatus) start[kEntryStatus] = entry.status;
    if (entry.length >= kEntryRowId) bytes::put24(start + kEntryTransaction, entry.transaction);
    at += entry.length;
  }
  page::setUsed(image.data(), used < 0 ? at : uint32_t(used));
  return image;
}

TEST(LeafTally, CountsOnlySoundTableLeaves) {
  const Entry live{40, kLive, 3}, deletedBefore{40, kDeleted, kNow - 1}, deletedNow{40, kDeleted, kNow};
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    bool sound;
    uint32_t live;
    bool purgeable;
  } cases[] = {
      {"empty", leaf({}), true, 0, false},
      {"live and old deleted", leaf({live, deletedBefore, live}), true, 2, true},
      {"deleted in this transaction", leaf({deletedNow, live}), true, 1, false},
      {"a full page of short entries", leaf(std::vector<Entry>(kPageCapacity / kLeafContent, {kLeafContent, kLive, 1})),
       true, kPageCapacity / kLeafContent, false},
      {"unknown status", leaf({live, {40, 'X', 1}}), false, 0, false},
      {"entry shorter than an entry", leaf({live, {kLeafContent - 1, kLive, 1}}), false, 0, false},
      {"last entry past the used bytes", leaf({live, live}, kTableLeaf, 60), false, 0, false},
      {"used past the data area", leaf({live}, kTableLeaf, kPageCapacity + 1), false, 0, false},
      // One byte left at the very end of the data area: its length would lie past the page.
      {"entry cut at the page's end",
       leaf({{kPageCapacity - 1, kLive, 1}}, kTableLeaf, kPageCapacity), false, 0, false},
      {"catalog leaf", leaf({{kCatalogName, kLive, 1}}, kCatalogLeaf), false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(page::isSound(c.image.data(), 10) && page::kind(c.image.data()) == kTableLeaf, c.sound);
    page::LeafTally tally{99, true};
    EXPECT_EQ(page::tallyTableLeaf(c.image.data(), 10, kNow, &tally), c.sound);
    if (!c.sound) continue;
    EXPECT_EQ(tally.live, c.live);
    EXPECT_EQ(tally.purgeable, c.purgeable);
    EXPECT_EQ(tally.purgeable, page::hasPurgeable(c.image.data(), kNow));
  }
}

}  // namespace
