// Tree cursors while the tree changes under them: rows replaced through the cursor (in place
// when the key stays, deferred to the end of the scan when it changes), rows deleted and
// inserted through other cursors and insertRow, pages split under a cursor, and scans
// limited to a key prefix.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <random>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/Limits.h"
#include "db/pagestore/PageLayout.h"
#include "db/tree/Check.h"
#include "db/tree/DeferredRows.h"
#include "db/tree/Tree.h"
#include "support/Rows.h"
#include "support/TempDir.h"

namespace {

using db::pagestore::DatabaseFile;
using db::tree::TreeCursor;
using namespace db::format;
namespace page = db::pagestore::page;

std::unique_ptr<TreeCursor> openCursor(DatabaseFile& file, const std::string& tree, db::tree::KeyColumns keys,
                                       std::optional<std::string> prefix = std::nullopt) {
  std::unique_ptr<TreeCursor> cursor;
  EXPECT_TRUE(TreeCursor::open(file, tree, std::move(keys), std::move(prefix), cursor));
  EXPECT_TRUE(cursor);
  return cursor;
}

std::string keyOf(int32_t value) { return db::tree::encodeKey({dbtest::integer(0, value)}); }

uint32_t rowIdOf(const std::string& row) { return page::rowId(reinterpret_cast<const uint8_t*>(row.data())); }

TEST(TreeCursor, RowsWhoseKeyChangesMoveBehindAndAreNotMetAgain) {
  // Enough rows that the deferred rows pass the memory limit and go to a temporary file.
  const int rows = int(db::limits().deferredRowBytes / 400) + 500;
  dbtest::TempDir dir;
  auto file = dbtest::newDatabase(dir.file("a.rdb"));
  ASSERT_TRUE(db::tree::createTree(*file, "byid"));
  for (int i = 0; i < rows; ++i)
    ASSERT_TRUE(db::tree::insertRow(*file, "byid", dbtest::row({dbtest::text(1, std::to_string(i) + std::string(400, '.'))}), {}, false));
  ASSERT_TRUE(db::tree::insertRow(*file, "byid", dbtest::row({dbtest::text(1, "last, untouched")}), {}, false));
  std::vector<std::string> before = dbtest::scanRows(*file, "byid");

  auto cursor = openCursor(*file, "byid", {});
  int seen = 0;
  for (bool found = true; cursor->next(&found) && found; ++seen) {
    std::string text = dbtest::textOf(cursor->rowImage(), 1);
    ASSERT_NE(text.substr(0, 1), "u") << "met an updated row again";
    if (seen % 2 == 0) {
      ASSERT_TRUE(cursor->replaceCurrent(dbtest::row({dbtest::text(1, "u" + text)})));
    }
  }
  EXPECT_EQ(seen, rows + 1);
  std::vector<std::string> after = dbtest::scanRows(*file, "byid");
  ASSERT_EQ(after.size(), before.size());
  // The untouched rows keep their order and IDs; the updated ones follow, with new IDs.
  size_t untouched = size_t(rows / 2) + 1;
  for (size_t i = 0; i < untouched; ++i) EXPECT_EQ(after[i], before[2 * i + 1 < size_t(rows) ? 2 * i + 1 : before.size() - 1]);
  for (size_t i = untouched; i < after.size(); ++i) {
    EXPECT_EQ(dbtest::textOf(after[i], 1), "u" + dbtest::textOf(before[2 * (i - untouched)], 1));
    EXPECT_GT(rowIdOf(after[i]), rowIdOf(before.back()));
  }
  EXPECT_TRUE(db::tree::checkStructure(*file).empty());
}

TEST(TreeCursor, RowsWhoseKeyStaysAreReplacedInPlaceWhilePagesSplit) {
  dbtest::TempDir dir;
  auto file = dbtest::newDatabase(dir.file("a.rdb"));
  for (int32_t k = 1; k <= 400; ++k) ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, k, "small"));
  auto cursor = openCursor(*file, dbtest::kTable, {0});
  int32_t expected = 1;
  for (bool found = true; cursor->next(&found) && found; ++expected) {
    ASSERT_EQ(dbtest::integerOf(cursor->rowImage(), 0), expected);
    ASSERT_TRUE(cursor->replaceCurrent(dbtest::row({dbtest::integer(0, expected), dbtest::text(1, std::string(300, 'L'))})));
    EXPECT_EQ(dbtest::textOf(cursor->rowImage(), 1), "small");  // still the old row
  }
  EXPECT_EQ(expected, 401);
  std::vector<std::string> rows = dbtest::scanRows(*file, dbtest::kTable, {0});
  ASSERT_EQ(rows.size(), 400u);
  for (const std::string& row : rows) EXPECT_EQ(dbtest::textOf(row, 1).size(), 300u);
  EXPECT_TRUE(db::tree::checkStructure(*file).empty());
}

TEST(TreeCursor, ACursorKeepsItsRowWhenItsPageSplitsUnderIt) {
  dbtest::TempDir dir;
  auto file = dbtest::newDatabase(dir.file("a.rdb"));
  for (int32_t k = 0; k < 40; ++k) ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, k * 100, "row " + std::to_string(k)));
  auto onRow = openCursor(*file, dbtest::kTable, {0});
  auto deleting = openCursor(*file, dbtest::kTable, {0});
  bool equal = false, found = false;
  ASSERT_TRUE(onRow->seek(keyOf(1000), &equal));
  ASSERT_TRUE(onRow->next(&found));
  std::string row = std::string(onRow->rowImage());
  // Rows before and after it split its page many times over; another cursor deletes the next row.
  for (int32_t k = 1; k < 100; ++k) {
    ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, 1000 - k, std::string(200, 'b')));
    ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, 1000 + k, std::string(200, 'a')));
  }
  ASSERT_TRUE(deleting->seek(keyOf(1001), &equal));
  ASSERT_TRUE(deleting->deleteCurrent());
  EXPECT_EQ(onRow->rowImage(), row);
  EXPECT_EQ(onRow->rowId(), rowIdOf(row));
  for (int32_t next : {1002, 1003}) {
    ASSERT_TRUE(onRow->next(&found));
    ASSERT_TRUE(found);
    EXPECT_EQ(dbtest::integerOf(onRow->rowImage(), 0), next);
  }
  // Deleting through one cursor leaves the row readable on the other, until it moves on.
  ASSERT_TRUE(deleting->seek(keyOf(1003), &equal));
  ASSERT_TRUE(deleting->deleteCurrent());
  EXPECT_EQ(dbtest::integerOf(onRow->rowImage(), 0), 1003);
  ASSERT_TRUE(onRow->next(&found));
  EXPECT_EQ(dbtest::integerOf(onRow->rowImage(), 0), 1004);
}

// The key of the cursor's row, read as a column: a cursor that reads only short columns
// keeps reading its leaf through the page's summary.
int32_t keyColumnOf(const TreeCursor& cursor) {
  std::string_view bytes = cursor.column(0).bytes;
  return bytes.size() == 4 ? int32_t(db::bytes::get32(reinterpret_cast<const uint8_t*>(bytes.data()))) : INT32_MIN;
}

std::string textColumnOf(const TreeCursor& cursor) { return std::string(cursor.column(1).bytes); }

// Random inserts, deletes, replacements, moves through several cursors, commits and
// rollbacks, checked against a model of the table at every step; once with a cache of a
// few pages. The cursors read their rows' keys through the pages' summaries and their texts
// only now and then, so other cursors change the pages while they stand in summaries.
class RandomChanges : public ::testing::TestWithParam<std::pair<unsigned, size_t>> {};

TEST_P(RandomChanges, SeveralCursorsStaySound) {
  dbtest::TempDir dir;
  auto file = dbtest::newDatabase(dir.file("a.rdb"));
  file->setCacheLimit(GetParam().second);
  std::map<int32_t, std::string> model, committed;
  std::mt19937 random(GetParam().first);
  std::vector<std::unique_ptr<TreeCursor>> cursors(3);
  std::vector<int32_t> lastKey(cursors.size(), INT32_MIN);
  std::vector<bool> onRow(cursors.size(), false);
  // A rollback can bring back the old version of the row a cursor stands on, just after it.
  std::vector<bool> rolledBack(cursors.size(), false);
  int step = 0;
  // Unique texts tell the versions of a row apart.
  auto payload = [&] { return std::string(random() % 700, char('a' + random() % 26)) + "#" + std::to_string(step); };
  // A cursor may stand on a version of a row that another cursor has replaced or deleted since.
  auto onCurrentVersion = [&](TreeCursor& cursor, size_t c) {
    auto row = model.find(lastKey[c]);
    return onRow[c] && row != model.end() && row->second == textColumnOf(cursor);
  };
  for (; step < 6000; ++step) {
    size_t c = random() % cursors.size();
    if (!cursors[c]) cursors[c] = openCursor(*file, dbtest::kTable, {0}), lastKey[c] = INT32_MIN, onRow[c] = false;
    TreeCursor& cursor = *cursors[c];
    switch (random() % 50 == 0 ? 4 + random() % 2 : random() % 4) {
      case 0: {
        int32_t key = int32_t(random() % 3000);
        std::string text = payload();
        db::Status status = dbtest::insertKeyed(*file, dbtest::kTable, key, text);
        ASSERT_EQ(status.isOk(), !model.count(key)) << step;
        if (status) model[key] = text;
        break;
      }
      case 1: {
        bool found = false;
        ASSERT_TRUE(cursor.next(&found)) << step;
        onRow[c] = found;
        if (!found) {
          cursors[c].reset();
          break;
        }
        int32_t key = keyColumnOf(cursor);
        if (rolledBack[c]) {
          ASSERT_GE(key, lastKey[c]) << step;
        } else {
          ASSERT_GT(key, lastKey[c]) << step;
        }
        rolledBack[c] = false;
        ASSERT_TRUE(model.count(key)) << step;
        if (random() % 3 == 0) {
          ASSERT_EQ(textColumnOf(cursor), model[key]) << step;
        }
        lastKey[c] = key;
        break;
      }
      case 2:
        if (onCurrentVersion(cursor, c)) {
          ASSERT_TRUE(cursor.deleteCurrent()) << step;
          model.erase(lastKey[c]);
        }
        break;
      case 3:
        if (onCurrentVersion(cursor, c)) {
          std::string text = payload();
          ASSERT_TRUE(cursor.replaceCurrent(dbtest::row({dbtest::integer(0, lastKey[c]), dbtest::text(1, text)}))) << step;
          model[lastKey[c]] = text;
        }
        break;
      case 4:
        ASSERT_TRUE(file->commit()) << step;
        committed = model;
        break;
      case 5:
        ASSERT_TRUE(file->rollback()) << step;
        model = committed;
        rolledBack.assign(cursors.size(), true);
        break;
    }
  }
  cursors.clear();
  std::vector<std::string> rows = dbtest::scanRows(*file, dbtest::kTable, {0});
  ASSERT_EQ(rows.size(), model.size());
  auto expected = model.begin();
  for (const std::string& row : rows) {
    EXPECT_EQ(dbtest::integerOf(row, 0), expected->first);
    EXPECT_EQ(dbtest::textOf(row, 1), expected->second);
    ++expected;
  }
  std::vector<std::string> problems = db::tree::checkStructure(*file);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

INSTANTIATE_TEST_SUITE_P(TreeCursor, RandomChanges,
                         ::testing::Values(std::make_pair(11u, size_t(8192)), std::make_pair(12u, size_t(8192)),
                                           std::make_pair(13u, size_t(4))));

// The same for a tree ordered by row ID, where every replaced row waits until the scan
// that replaced it ends: a scan only ever meets live rows, in row-ID order, never the rows
// it is holding back. Rows held back in a transaction that is rolled back are dropped; a
// row held back in a committed transaction (whose old version is gone for good) survives
// a rollback of the transaction that finally writes it.
TEST(TreeCursor, ScansOfARowIdTreeStaySoundThroughRandomChanges) {
  dbtest::TempDir dir;
  auto file = dbtest::newDatabase(dir.file("a.rdb"));
  ASSERT_TRUE(db::tree::createTree(*file, "byid"));
  ASSERT_TRUE(file->commit());
  std::mt19937 random(17);
  std::set<std::string> live, committed;
  struct Held {
    std::string text;
    int epoch;  // commits and rollbacks before it was held back
  };
  std::vector<std::unique_ptr<TreeCursor>> cursors(2);
  std::vector<std::vector<Held>> held(cursors.size());
  std::vector<uint32_t> lastRowId(cursors.size(), 0);
  int epoch = 0;
  auto endScan = [&](size_t c) {
    cursors[c].reset();
    for (const Held& row : held[c]) {
      live.insert(row.text);
      if (row.epoch < epoch) committed.insert(row.text);
    }
    held[c].clear();
  };
  for (int step = 0; step < 4000; ++step) {
    size_t c = random() % cursors.size();
    if (!cursors[c]) cursors[c] = openCursor(*file, "byid", {}), lastRowId[c] = 0;
    TreeCursor& cursor = *cursors[c];
    std::string text = std::string(random() % 500, 'x') + "#" + std::to_string(step);
    bool onLiveRow = cursor.rowImage().size() > 0 && live.count(dbtest::textOf(cursor.rowImage(), 1));
    switch (random() % 60) {
      case 0:
        ASSERT_TRUE(file->commit());
        committed = live;
        ++epoch;
        break;
      case 1:
        ASSERT_TRUE(file->rollback());
        live = committed;
        for (auto& rows : held) rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const Held& r) { return r.epoch == epoch; }), rows.end());
        ++epoch;
        break;
      default:
        switch (random() % 4) {
          case 0:
            ASSERT_TRUE(db::tree::insertRow(*file, "byid", dbtest::row({dbtest::text(1, text)}), {}, false));
            live.insert(text);
            break;
          case 1: {
            bool found = false;
            ASSERT_TRUE(cursor.next(&found)) << step;
            if (!found) {
              endScan(c);
              break;
            }
            ASSERT_GT(cursor.rowId(), lastRowId[c]) << step;
            lastRowId[c] = cursor.rowId();
            ASSERT_TRUE(live.count(dbtest::textOf(cursor.rowImage(), 1))) << step;
            break;
          }
          case 2:
            if (onLiveRow) {
              live.erase(dbtest::textOf(cursor.rowImage(), 1));
              ASSERT_TRUE(cursor.deleteCurrent());
            }
            break;
          case 3:
            if (onLiveRow) {
              live.erase(dbtest::textOf(cursor.rowImage(), 1));
              ASSERT_TRUE(cursor.replaceCurrent(dbtest::row({dbtest::text(1, text)})));
              held[c].push_back({text, epoch});
            }
            break;
        }
    }
  }
  for (size_t c = 0; c < cursors.size(); ++c) endScan(c);
  std::set<std::string> stored;
  for (const std::string& row : dbtest::scanRows(*file, "byid")) stored.insert(dbtest::textOf(row, 1));
  EXPECT_TRUE(stored == live);
  EXPECT_TRUE(db::tree::checkStructure(*file).empty());
}

TEST(TreeCursor, APrefixLimitsTheScanToItsKeys) {
  dbtest::TempDir dir;
  auto file = dbtest::newDatabase(dir.file("a.rdb"));  // table 4 has the columns "key" and "payload"
  for (int32_t table : {3, 5})
    ASSERT_TRUE(db::tree::insertRow(*file, kFieldsTree, dbtest::row({dbtest::integer(0, table), dbtest::integer(1, 0), dbtest::text(2, "other")}), {0, 2}, true));
  auto cursor = openCursor(*file, kFieldsTree, {0, 2}, db::tree::encodeKey({dbtest::integer(0, 4)}));
  std::vector<std::string> names;
  for (bool found = true; cursor->next(&found) && found;) {
    names.push_back(dbtest::textOf(cursor->rowImage(), 2));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"key", "payload"}));
  EXPECT_TRUE(cursor->close());
  EXPECT_TRUE(cursor->rowImage().empty());
}

}  // namespace

// Rows whose keys change are written at the end of the scan, each where its key belongs: one
// after another at the tree's end (new keys past every old one, rising), or anywhere (falling,
// alternating between the end and the front), across splits that grow the tree.
TEST(TreeCursor, DeferredRowsGoWhereTheirKeysBelongInEveryOrder) {
  const std::vector<std::pair<const char*, std::function<int32_t(int32_t)>>> moves = {
      {"rising past the end", [](int32_t k) { return k + 100000; }},
      {"falling", [](int32_t k) { return 100000 - k; }},
      {"end and front in turn", [](int32_t k) { return k % 2 ? k + 100000 : -k; }},
      {"the end, now and then the middle", [](int32_t k) { return k % 97 ? k + 100000 : k * 10 + 5; }},
  };
  for (const auto& [name, move] : moves) {
    SCOPED_TRACE(name);
    dbtest::TempDir dir;
    auto file = dbtest::newDatabase(dir.file("a.rdb"));
    std::vector<int32_t> expected;
    for (int32_t k = 0; k < 3000; ++k) {
      ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, k * 10, std::string(150, 'x')));
      expected.push_back(move(k * 10));
    }
    auto cursor = openCursor(*file, dbtest::kTable, {0});
    for (bool found = true; cursor->next(&found) && found;) {
      const int32_t key = dbtest::integerOf(cursor->rowImage(), 0);
      ASSERT_TRUE(cursor->replaceCurrent(dbtest::row({dbtest::integer(0, move(key)), dbtest::text(1, std::string(150, 'y'))})));
    }
    ASSERT_TRUE(cursor->close());
    std::sort(expected.begin(), expected.end());
    std::vector<int32_t> read;
    for (const std::string& row : dbtest::scanRows(*file, dbtest::kTable, {0})) read.push_back(dbtest::integerOf(row, 0));
    EXPECT_EQ(read, expected);
    EXPECT_EQ(db::tree::checkStructure(*file), std::vector<std::string>{});
  }
}
