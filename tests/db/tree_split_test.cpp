// Growing trees: the three split layouts, root growth, thousands of rows read back in key
// order, seeks, and uniqueness across a leaf boundary. Trees are checked page by page with
// the structural check as well as by reading them back.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/PageLayout.h"
#include "db/tree/Check.h"
#include "db/tree/Tree.h"
#include "support/Rows.h"
#include "support/TempDir.h"

namespace {

using db::pagestore::DatabaseFile;
using db::pagestore::PageRef;
using namespace db::format;
namespace page = db::pagestore::page;

std::string keyOf(int32_t value) { return db::tree::encodeKey({dbtest::integer(0, value)}); }

// Root page of tree `name` as its catalog entry records it.
uint32_t rootOf(DatabaseFile& file, const std::string& name) {
  PageRef catalog;
  EXPECT_TRUE(file.usePage(file.masterRoot(), catalog));
  const uint8_t* area = catalog.data();
  for (uint32_t offset = 0; offset < page::used(catalog.image()); offset += page::entryLength(area + offset)) {
    uint32_t length = db::bytes::get32(area + offset + kCatalogNameLength);
    if (std::string(reinterpret_cast<const char*>(area + offset + kCatalogName), length) == name)
      return db::bytes::get32(area + offset + kCatalogRoot);
  }
  ADD_FAILURE() << "no catalog entry " << name;
  return 0;
}

// (used, number of entries) of each leaf of a two-level tree, left to right.
std::vector<std::pair<uint32_t, int>> leavesOf(DatabaseFile& file, uint32_t root) {
  std::vector<std::pair<uint32_t, int>> leaves;
  PageRef top;
  EXPECT_TRUE(file.usePage(root, top));
  EXPECT_EQ(page::kind(top.image()), kInterior);
  for (uint32_t offset = 0; offset < page::used(top.image()); offset += page::entryLength(top.data() + offset)) {
    PageRef leaf;
    EXPECT_TRUE(file.usePage(page::child(top.data() + offset), leaf));
    int entries = 0;
    for (uint32_t at = 0; at < page::used(leaf.image()); at += page::entryLength(leaf.data() + at)) ++entries;
    leaves.emplace_back(page::used(leaf.image()), entries);
  }
  return leaves;
}

std::vector<int32_t> keysOf(DatabaseFile& file, const std::string& tree) {
  std::vector<int32_t> keys;
  for (const std::string& row : dbtest::scanRows(file, tree, {0})) keys.push_back(dbtest::integerOf(row, 0));
  return keys;
}

// Each row: 16 bytes of fixed fields and items, then the payload.
std::string payload(uint32_t rowBytes) { return std::string(rowBytes - 22, 'p'); }

TEST(TreeSplit, EachLayoutKeepsEveryRowInOrder) {
  struct Layout {
    const char* name;
    uint32_t first, last, inserted;               // row sizes: keys 10, 30, then 20 in between
    std::vector<std::pair<uint32_t, int>> leaves;  // afterwards
  };
  std::vector<Layout> layouts = {
      {"tail moves", 3000, 5000, 1000, {{4000, 2}, {5000, 1}}},
      {"entry and tail move", 4100, 3000, 4100, {{4100, 1}, {7100, 2}}},
      {"each alone", 4000, 4000, 4180, {{4000, 1}, {4180, 1}, {4000, 1}}},
  };
  for (const Layout& layout : layouts) {
    dbtest::TempDir dir;
    auto file = dbtest::newDatabase(dir.file("a.rdb"));
    ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, 10, payload(layout.first)));
    ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, 30, payload(layout.last)));
    uint32_t before = rootOf(*file, dbtest::kTable);
    ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, 20, payload(layout.inserted)));
    uint32_t root = rootOf(*file, dbtest::kTable);
    EXPECT_NE(root, before) << layout.name;  // the root grew a level
    EXPECT_EQ(leavesOf(*file, root), layout.leaves) << layout.name;
    EXPECT_EQ(keysOf(*file, dbtest::kTable), (std::vector<int32_t>{10, 20, 30})) << layout.name;
    std::vector<std::string> problems = db::tree::checkStructure(*file);
    EXPECT_TRUE(problems.empty()) << layout.name << ": " << problems.front();
    // The new root begins with the empty key and leads first to the old root, which keeps its lineage.
    PageRef top;
    ASSERT_TRUE(file->usePage(root, top));
    EXPECT_EQ(page::entryLength(top.data()), kInteriorKey);
    EXPECT_EQ(page::child(top.data()), before);
    EXPECT_EQ(page::lineage(top.image()), root);
  }
}

// A row that does not fit after the last row of a full leaf starts the next leaf: the full
// leaf itself does not change, so the commit neither journals nor writes it again.
TEST(TreeSplit, ARowStartingTheNextLeafLeavesTheFullOneAsItWas) {
  dbtest::TempDir dir;
  std::string path = dir.file("a.rdb");
  auto file = dbtest::newDatabase(path);
  ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, 10, payload(5000)));
  ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, 20, payload(5000)));  // the root grows
  ASSERT_TRUE(file->commit());
  const uint32_t root = rootOf(*file, dbtest::kTable);
  PageRef top;
  ASSERT_TRUE(file->usePage(root, top));
  const uint32_t lastLeaf = page::child(top.data() + page::entryLength(top.data()));
  top.reset();
  const std::string before = dbtest::readFile(path).substr(pageOffset(lastLeaf), kPageSize);
  ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, 30, payload(5000)));
  ASSERT_TRUE(file->commit());
  EXPECT_EQ(dbtest::readFile(path).substr(pageOffset(lastLeaf), kPageSize), before);
  EXPECT_EQ(leavesOf(*file, root), (std::vector<std::pair<uint32_t, int>>{{5000, 1}, {5000, 1}, {5000, 1}}));
  EXPECT_EQ(keysOf(*file, dbtest::kTable), (std::vector<int32_t>{10, 20, 30}));
}

TEST(TreeSplit, ThousandsOfRowsComeBackInKeyOrder) {
  dbtest::TempDir dir;
  std::string path = dir.file("a.rdb");
  auto file = dbtest::newDatabase(path);
  ASSERT_TRUE(db::tree::createTree(*file, "byid"));
  std::vector<int32_t> keys(6000);
  std::iota(keys.begin(), keys.end(), -3000);
  std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
  std::vector<uint32_t> rowIds;
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string text(size_t(20 + (keys[i] * 37 % 600 + 600) % 600), char('a' + i % 26));
    ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, keys[i], text)) << i;
    uint32_t rowId = 0;
    ASSERT_TRUE(db::tree::insertRow(*file, "byid", dbtest::row({dbtest::text(1, text)}), {}, false, &rowId));
    rowIds.push_back(rowId);
  }
  ASSERT_TRUE(file->commit());
  EXPECT_TRUE(db::tree::checkStructure(*file).empty());
  std::vector<int32_t> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_TRUE(keysOf(*file, dbtest::kTable) == sorted);
  std::vector<uint32_t> scanned;
  for (const std::string& row : dbtest::scanRows(*file, "byid")) scanned.push_back(page::rowId(reinterpret_cast<const uint8_t*>(row.data())));
  EXPECT_TRUE(scanned == rowIds);

  // After reopening, every key is found by seek.
  ASSERT_TRUE(file->close());
  db::OpenError error;
  file = DatabaseFile::open(path, error);
  ASSERT_TRUE(file);
  std::unique_ptr<db::tree::TreeCursor> cursor;
  ASSERT_TRUE(db::tree::TreeCursor::open(*file, "4", {0}, std::nullopt, cursor));  // names ignore case
  ASSERT_TRUE(cursor);
  for (int32_t key : {-3000, -1, 0, 1234, 2999}) {
    bool equal = false, found = false;
    ASSERT_TRUE(cursor->seek(keyOf(key), &equal));
    EXPECT_TRUE(equal) << key;
    ASSERT_TRUE(cursor->next(&found));
    ASSERT_TRUE(found);
    EXPECT_EQ(dbtest::integerOf(cursor->rowImage(), 0), key);
  }
  bool equal = true, found = true;
  ASSERT_TRUE(cursor->seek(keyOf(5000), &equal));
  EXPECT_FALSE(equal);
  ASSERT_TRUE(cursor->next(&found));
  EXPECT_FALSE(found);
}

TEST(TreeSplit, InteriorPagesSplitWithRealSeparators) {
  dbtest::TempDir dir;
  auto file = dbtest::newDatabase(dir.file("a.rdb"));
  // Keys of 2000 bytes make separators of about 2000 bytes: four to an interior page.
  auto bigKey = [](int i) { return std::string(1990, 'k') + std::to_string(100000 + i); };
  std::vector<int> order(60);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(3));
  for (int i : order) ASSERT_TRUE(db::tree::insertRow(*file, dbtest::kTable, dbtest::row({dbtest::text(0, bigKey(i)), dbtest::text(1, std::string(3000, 'v'))}), {0}, true));
  std::vector<std::string> problems = db::tree::checkStructure(*file);
  EXPECT_TRUE(problems.empty()) << problems.front();
  // Three levels at least, so interior pages have split.
  PageRef root;
  ASSERT_TRUE(file->usePage(rootOf(*file, dbtest::kTable), root));
  PageRef child;
  ASSERT_TRUE(file->usePage(page::child(root.data()), child));
  EXPECT_EQ(page::kind(child.image()), kInterior);
  std::vector<std::string> rows = dbtest::scanRows(*file, dbtest::kTable, {0});
  ASSERT_EQ(rows.size(), 60u);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(dbtest::textOf(rows[size_t(i)], 0), bigKey(i));
  for (int i : order) EXPECT_EQ(db::tree::insertRow(*file, dbtest::kTable, dbtest::row({dbtest::text(0, bigKey(i))}), {0}, true).code(), 2003);
}

// Keys of 5,000 bytes leave room for one separator to an interior page, so every row that
// starts a leaf deepens the tree by a level. The row that would make it deeper than a reader
// accepts is refused, and every row stored before it can still be read.
TEST(TreeSplit, KeysTooLongForTwoSeparatorsStopAtTheDeepestReadableTree) {
  dbtest::TempDir dir;
  auto file = dbtest::newDatabase(dir.file("a.rdb"));
  auto bigKey = [](int i) { return std::to_string(100000 + i) + std::string(5000, 'k'); };
  int stored = 0;
  db::Status inserted;
  while (stored < 200 && (inserted = db::tree::insertRow(*file, dbtest::kTable, dbtest::row({dbtest::text(0, bigKey(stored))}), {0}, true)))
    ++stored;
  EXPECT_EQ(inserted.code(), 2006) << inserted.message();
  EXPECT_GT(stored, 50);
  std::vector<std::string> problems = db::tree::checkStructure(*file);
  EXPECT_TRUE(problems.empty()) << problems.front();
  std::vector<std::string> rows = dbtest::scanRows(*file, dbtest::kTable, {0});
  ASSERT_EQ(rows.size(), size_t(stored));
  for (int i = 0; i < stored; ++i) EXPECT_EQ(dbtest::textOf(rows[size_t(i)], 0), bigKey(i));
}

TEST(TreeSplit, UniquenessSeesAnEqualKeyAtTheStartOfTheNextLeaf) {
  dbtest::TempDir dir;
  auto file = dbtest::newDatabase(dir.file("a.rdb"));
  // Rising keys fill a leaf; the next key starts a new leaf and becomes its separator.
  int32_t key = 0;
  uint32_t root = rootOf(*file, dbtest::kTable);
  while (rootOf(*file, dbtest::kTable) == root) ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, ++key, std::string(500, 'x')));
  EXPECT_EQ(leavesOf(*file, rootOf(*file, dbtest::kTable)).size(), 2u);
  db::Status again = dbtest::insertKeyed(*file, dbtest::kTable, key, "again");
  EXPECT_EQ(again.code(), 2003);
  // A seek for the separator's key goes to the leaf before it and still reaches the entry.
  std::unique_ptr<db::tree::TreeCursor> cursor;
  ASSERT_TRUE(db::tree::TreeCursor::open(*file, dbtest::kTable, {0}, std::nullopt, cursor));
  bool equal = false, found = false;
  ASSERT_TRUE(cursor->seek(keyOf(key), &equal));
  EXPECT_TRUE(equal);
  ASSERT_TRUE(cursor->next(&found));
  EXPECT_EQ(dbtest::integerOf(cursor->rowImage(), 0), key);
  ASSERT_TRUE(cursor->next(&found));
  EXPECT_FALSE(found);
}

}  // namespace

// A split that gives the entry and the tail a page each inserts the tail's separator into
// the parent first and the entry's second, just after the split page's separator. When the
// parent then splits, the tail's separator moves with the entries after it.
TEST(TreeSplit, TheTailSeparatorGoesIntoTheParentBeforeTheEntrySeparator) {
  dbtest::TempDir dir;
  auto file = dbtest::newDatabase(dir.file("a.rdb"));
  // Keys of 1998 bytes: separators of 2010 bytes. Rows of 4000 bytes: two to a leaf.
  auto bigKey = [](int i) { return std::string(1990, 'k') + std::to_string(100000 + i); };
  auto insert = [&](int i, uint32_t rowBytes) {
    return db::tree::insertRow(*file, dbtest::kTable, dbtest::row({dbtest::text(0, bigKey(i)), dbtest::text(1, std::string(rowBytes - 2018, 'v'))}), {0}, true);
  };
  // Leaves [10 20] [30 40] [50 60] [70 80]; the root [empty, 30, 50, 70] has room for one more.
  for (int i = 10; i <= 80; i += 10) ASSERT_TRUE(insert(i, 4000));
  ASSERT_EQ(leavesOf(*file, rootOf(*file, dbtest::kTable)).size(), 4u);
  ASSERT_TRUE(insert(35, 4180));  // fits neither with 30 nor with 40
  std::vector<std::string> problems = db::tree::checkStructure(*file);
  EXPECT_TRUE(problems.empty()) << problems.front();
  // The root grew: its children are [empty, 30, 35] and [40, 50, 70].
  PageRef root;
  ASSERT_TRUE(file->usePage(rootOf(*file, dbtest::kTable), root));
  ASSERT_EQ(page::used(root.image()), kInteriorKey + kInteriorKey + 1998);
  const uint8_t* second = root.data() + kInteriorKey;
  EXPECT_TRUE(std::string(reinterpret_cast<const char*>(second + kInteriorKey), 1998) == db::tree::encodeKey({dbtest::text(0, bigKey(40))}));
  EXPECT_EQ(leavesOf(*file, page::child(root.data())).size(), 3u);
  EXPECT_EQ(leavesOf(*file, page::child(second)).size(), 3u);
  std::vector<std::string> rows = dbtest::scanRows(*file, dbtest::kTable, {0});
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(dbtest::textOf(rows[3], 0), bigKey(35));
}
