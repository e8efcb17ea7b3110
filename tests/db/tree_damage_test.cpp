// Damaged files: each kind of structural damage, made by changing bytes of a sound file,
// gives an error when the file is opened, read or checked — never a crash, a hang or a read
// outside a page. Random byte flips must not crash either.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "db/Repair.h"
#include "db/pagestore/Bytes.h"
#include "db/pagestore/PageLayout.h"
#include "db/tree/Check.h"
#include "db/tree/Tree.h"
#include "support/Rows.h"
#include "support/TempDir.h"

namespace {

using db::pagestore::DatabaseFile;
using namespace db::format;
namespace page = db::pagestore::page;

// A sound file with a two-level table tree and a long value, and where its parts lie.
class DamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("a.rdb");
    auto file = dbtest::newDatabase(path_);
    for (int32_t k = 0; k < 400; ++k) ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, k, std::string(400, 'v')));
    ASSERT_TRUE(db::tree::putLongValue(*file, std::string(9000, 'L'), &longValue_));
    ASSERT_TRUE(file->commit());
    ASSERT_TRUE(db::tree::checkStructure(*file).empty());
    findParts(*file);
    ASSERT_TRUE(file->close());
    sound_ = dbtest::readFile(path_);
  }

  void findParts(DatabaseFile& file) {
    db::pagestore::PageRef catalog;
    ASSERT_TRUE(file.usePage(0, catalog));
    for (uint32_t at = 0; at < page::used(catalog.image()); at += page::entryLength(catalog.data() + at)) {
      const uint8_t* entry = catalog.data() + at;
      if (entry[kCatalogName] == '4' && db::bytes::get32(entry + kCatalogNameLength) == 1) {
        catalogEntry_ = pageOffset(0) + kPageHeaderSize + at;
        root_ = db::bytes::get32(entry + kCatalogRoot);
      }
    }
    db::pagestore::PageRef root;
    ASSERT_TRUE(file.usePage(root_, root));
    ASSERT_EQ(page::kind(root.image()), kInterior);
    secondSeparator_ = pageOffset(root_) + kPageHeaderSize + page::entryLength(root.data());
    leaf_ = page::child(root.data());
  }

  uint8_t* at(std::string& bytes, uint64_t offset) { return reinterpret_cast<uint8_t*>(bytes.data()) + offset; }

  // Opens, reads every tree and the long value, and checks; true when anything reported an error.
  bool reportsAnError(const std::string& bytes) {
    dbtest::writeFile(path_, bytes);
    db::OpenError error;
    auto file = DatabaseFile::open(path_, error);
    if (!file) return error.code == 100;
    bool failed = false;
    for (const char* tree : {kTablesTree, kFieldsTree, kBlobTree, "4"}) {
      std::unique_ptr<db::tree::TreeCursor> cursor;
      db::Status status = db::tree::TreeCursor::open(*file, tree, {0}, std::nullopt, cursor);
      for (bool found = true; status && cursor && found;) status = cursor->next(&found);
      failed |= !status;
    }
    std::string value;
    failed |= !db::tree::getLongValue(*file, longValue_, &value);
    failed |= !db::tree::checkStructure(*file).empty();
    file->abandon();
    return failed;
  }

  dbtest::TempDir dir_;
  std::string path_, sound_;
  uint32_t longValue_ = 0, root_ = 0, leaf_ = 0;
  uint64_t catalogEntry_ = 0, secondSeparator_ = 0;
};

TEST_F(DamageTest, EveryKindOfDamageGivesAnError) {
  ASSERT_FALSE(reportsAnError(sound_));
  uint64_t leaf = pageOffset(leaf_), root = pageOffset(root_);
  uint64_t firstRow = leaf + kPageHeaderSize;
  std::vector<std::pair<const char*, std::function<void(std::string&)>>> damages = {
      {"file cut inside its last page", [](std::string& b) { b.resize(b.size() - 4000); }},
      {"file cut to its first pages", [](std::string& b) { b.resize(pageOffset(3)); }},
      {"a page of unknown kind", [&](std::string& b) { db::bytes::put32(at(b, leaf + kPageKind), 0x12345678); }},
      {"used beyond the data area", [&](std::string& b) { db::bytes::put16(at(b, leaf + kPageUsed), 9000); }},
      {"an entry below the minimum length", [&](std::string& b) { db::bytes::put16(at(b, firstRow), 4); }},
      {"an entry running past its page", [&](std::string& b) { db::bytes::put16(at(b, firstRow), 8100); }},
      {"a leaf entry of unknown status", [&](std::string& b) { *at(b, firstRow + kEntryStatus) = 'X'; }},
      {"a child page beyond the end", [&](std::string& b) { db::bytes::put32(at(b, secondSeparator_ + kInteriorChild), 100000); }},
      {"a loop back to the root", [&](std::string& b) { db::bytes::put32(at(b, secondSeparator_ + kInteriorChild), root_); }},
      {"a child reached twice", [&](std::string& b) { db::bytes::put32(at(b, secondSeparator_ + kInteriorChild), leaf_); }},
      {"a catalog page as a child", [&](std::string& b) { db::bytes::put32(at(b, secondSeparator_ + kInteriorChild), 0); }},
      {"an interior page without entries", [&](std::string& b) { db::bytes::put16(at(b, root + kPageUsed), 0); }},
      {"a separator above its child's rows", [&](std::string& b) { *at(b, secondSeparator_ + kInteriorKey + 1) = 0xFF; }},
      {"rows out of key order", [&](std::string& b) { db::bytes::put32(at(b, firstRow + kLeafContent + 2), 0x7FFFFFFF); }},
      {"a wrong lineage", [&](std::string& b) { db::bytes::put32(at(b, leaf + kPageLineage), 3); }},
      {"a catalog name running past its entry", [&](std::string& b) { db::bytes::put32(at(b, catalogEntry_ + kCatalogNameLength), 1000); }},
      {"a catalog root beyond the end", [&](std::string& b) { db::bytes::put32(at(b, catalogEntry_ + kCatalogRoot), 99999); }},
      {"the master catalog root beyond the end", [&](std::string& b) { db::bytes::put32(at(b, kHeaderMasterRoot), 9999); }},
      {"the master catalog root on a table page", [&](std::string& b) { db::bytes::put32(at(b, kHeaderMasterRoot), leaf_); }},
  };
  for (auto& [name, damage] : damages) {
    std::string bytes = sound_;
    damage(bytes);
    EXPECT_TRUE(reportsAnError(bytes)) << name;
  }
}

// What protocols that skip a step can leave, each seen by the check (by the finding named),
// and refused by the repair when the file is also flagged as left in the middle of a change.
TEST_F(DamageTest, TheCheckSeesWhatWeakenedProtocolsLeave) {
  const uint64_t firstRow = pageOffset(leaf_) + kPageHeaderSize;
  const uint32_t lastTransaction = db::bytes::get32(at(sound_, kHeaderTransaction));
  struct Case {
    const char* name;
    const char* finding;
    std::function<void(std::string&)> damage;
  };
  const Case cases[] = {
      {"a file length that is no whole number of pages", "not the 64-byte header plus whole pages",
       [](std::string& b) { b.append(100, '\0'); }},
      {"a page written but never linked into its tree", "belongs to no tree and is not free",
       [&](std::string& b) { b.append(b.substr(pageOffset(leaf_), kPageSize)); }},
      {"row IDs the header's counter has not passed", "is not below the next row ID",
       [&](std::string& b) { db::bytes::put32(at(b, kHeaderNextRowId), 100); }},
      {"a row holding two items of one column", "holds two items of column 0",
       [&](std::string& b) { *at(b, firstRow + kLeafContent + 6) = 0; }},  // its text item now says column 0
  };
  for (const Case& c : cases) {
    std::string bytes = sound_;
    c.damage(bytes);
    dbtest::writeFile(path_, bytes);
    {
      db::OpenError error;
      auto file = DatabaseFile::open(path_, error);
      ASSERT_TRUE(file) << c.name << ": " << error.detail;
      const std::vector<std::string> problems = db::tree::checkStructure(*file);
      EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
                              [&](const std::string& p) { return p.find(c.finding) != std::string::npos; }))
          << c.name << (problems.empty() ? ": no problem found" : ": " + problems.front());
      file->abandon();
    }
    // Left in the middle of a change by a later transaction than the one that wrote the rows:
    // the repair must refuse, whatever the rows' IDs.
    db::bytes::put32(at(bytes, kHeaderOpenFlag), 1);
    db::bytes::put32(at(bytes, kHeaderTransaction), lastTransaction + 5);
    dbtest::writeFile(path_, bytes);
    db::RepairOutcome outcome = db::RepairInterruptedTransaction(path_);
    EXPECT_FALSE(outcome.repaired) << c.name;
    EXPECT_FALSE(outcome.problems.empty()) << c.name;
    EXPECT_EQ(dbtest::readFile(path_), bytes) << c.name;
  }
}

// Pages the engine leaves in normal use are free: a page of zeros (a file extended ahead of
// its pages), and the tree of a table made in a transaction that was rolled back — unless a
// row in it is live.
TEST_F(DamageTest, PagesLeftByARollbackOrZeroFilledAreFree) {
  {
    db::OpenError error;
    auto file = DatabaseFile::open(path_, error);
    ASSERT_TRUE(file);
    ASSERT_TRUE(db::tree::createTree(*file, "99"));
    for (int32_t k = 0; k < 60; ++k) ASSERT_TRUE(dbtest::insertKeyed(*file, "99", k, std::string(400, 'r')));  // it grows a level
    ASSERT_TRUE(file->rollback());
    EXPECT_EQ(db::tree::checkStructure(*file), std::vector<std::string>());
    ASSERT_TRUE(file->close());
  }
  std::string rolledBack = dbtest::readFile(path_);
  ASSERT_GT(rolledBack.size(), sound_.size() + 2 * kPageSize);
  rolledBack.append(kPageSize, '\0');
  auto problemsOf = [&](const std::string& bytes) {
    dbtest::writeFile(path_, bytes);
    db::OpenError error;
    auto file = DatabaseFile::open(path_, error);
    EXPECT_TRUE(file) << error.detail;
    return file ? db::tree::checkStructure(*file) : std::vector<std::string>{"not opened"};
  };
  EXPECT_EQ(problemsOf(rolledBack), std::vector<std::string>());
  // The rolled-back tree's last leaf, its last page but the zeros, with a row live again.
  *at(rolledBack, pageOffset(uint32_t((rolledBack.size() - kHeaderSize) / kPageSize) - 2) + kPageHeaderSize +
                      kEntryStatus) = kLive;
  const std::vector<std::string> problems = problemsOf(rolledBack);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("no live catalog entry names its tree"), std::string::npos) << problems[0];
}

TEST_F(DamageTest, RandomlyFlippedBytesNeverCrash) {
  std::mt19937 random(5);
  uint64_t pages = (sound_.size() - kHeaderSize) / kPageSize;
  for (int round = 0; round < 300; ++round) {
    std::string bytes = sound_;
    for (int flips = 1 + int(random() % 6); flips > 0; --flips) {
      // Mostly page headers and the first entries, where the structure lives.
      uint64_t offset = random() % 3 ? pageOffset(uint32_t(random() % pages)) + random() % 64 : random() % bytes.size();
      bytes[offset] = char(bytes[offset] ^ (1 << (random() % 8)));
    }
    reportsAnError(bytes);
  }
}

// A separator above the rows it leads to, and a row out of key order before them: a row
// replaced there, whose page has to split, cannot be found again from its key. The scan ends
// with an error instead of going on from some other row (it would meet the replaced row
// again, and replace it again, without end).
TEST_F(DamageTest, AReplacedRowThatCannotBeFoundAgainEndsTheScan) {
  std::string bytes = sound_;
  db::bytes::put32(at(bytes, secondSeparator_ + kInteriorKey + 1), 0xFFFFFFFF);
  const uint64_t firstLeaf = pageOffset(leaf_) + kPageHeaderSize;
  uint64_t lastRow = firstLeaf;
  for (uint64_t next = firstLeaf; next < firstLeaf + db::bytes::get16(at(bytes, pageOffset(leaf_) + kPageUsed));
       next += db::bytes::get16(at(bytes, next)))
    lastRow = next;
  db::bytes::put32(at(bytes, lastRow + kLeafContent + 2), 1000);  // its key column's value
  dbtest::writeFile(path_, bytes);
  db::OpenError error;
  auto file = DatabaseFile::open(path_, error);
  ASSERT_TRUE(file) << error.detail;
  std::unique_ptr<db::tree::TreeCursor> cursor;
  ASSERT_TRUE(db::tree::TreeCursor::open(*file, "4", {0}, std::nullopt, cursor));
  bool found = true;
  for (int rows = 0; found && rows < 21; ++rows) ASSERT_TRUE(cursor->next(&found));  // rows 0 to 20
  ASSERT_TRUE(found);
  const int32_t key = dbtest::integerOf(cursor->rowImage(), 0);
  db::Status replaced =
      cursor->replaceCurrent(dbtest::row({dbtest::integer(0, key), dbtest::text(1, std::string(3000, 'w'))}));
  EXPECT_EQ(replaced.code(), db::code::kDamaged) << "row " << key << ": " << replaced.message();
}

TEST_F(DamageTest, TheCheckFindsBlobIndexesReferringToMissingRows) {
  db::OpenError error;
  auto file = DatabaseFile::open(path_, error);
  std::string value(4, '\0');
  db::bytes::put32(reinterpret_cast<uint8_t*>(value.data()), kBlobIndex);
  value.append(std::string("\0\x0F\x42\x3F\0\0\0\x01", 8));  // row 999999
  ASSERT_TRUE(db::tree::insertRow(*file, kBlobTree, dbtest::row({{1, type::kRaw, value}}), {}, false));
  std::vector<std::string> problems = db::tree::checkStructure(*file);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("999999"), std::string::npos) << problems[0];
}

}  // namespace
