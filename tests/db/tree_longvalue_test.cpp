// Long values in sys$blob: chunks of 4000 bytes, index rows of at most 500 pairs chained
// to the index before, read back byte for byte; deleted together; and damaged ones that
// read as missing instead of looping or reading past their rows.
#include <gtest/gtest.h>

#include <random>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/PageLayout.h"
#include "db/tree/Tree.h"
#include "support/Rows.h"
#include "support/TempDir.h"

namespace {

using db::pagestore::DatabaseFile;
using namespace db::format;
namespace page = db::pagestore::page;

// Writes long values with putLongValue and looks at them from two sides: blobRows decodes the
// stored rows, while getLongValue rebuilds the value from the row ID of its top row. Tests that
// inspect rows first take a row ID, so that blobRows can leave out what was stored before. The
// damage test builds its index rows by hand, and expects reading them to fail but deleting them to
// succeed.
struct BlobRow {
  uint32_t rowId;
  uint32_t kind;
  std::string data;
};

// The rows of sys$blob written at or after row ID `from`.
std::vector<BlobRow> blobRows(DatabaseFile& file, uint32_t from) {
  std::vector<BlobRow> rows;
  for (const std::string& row : dbtest::scanRows(file, kBlobTree)) {
    uint32_t rowId = page::rowId(reinterpret_cast<const uint8_t*>(row.data()));
    if (rowId < from) continue;
    std::string value(db::tree::columnOf(row, 1).bytes);
    // The first four bytes hold the kind and the rest is content, so a row from `from` on must
    // have at least four bytes in column 1.
    rows.push_back({rowId, db::bytes::get32(reinterpret_cast<const uint8_t*>(value.data())), value.substr(4)});
  }
  return rows;
}

std::string randomBytes(size_t size, unsigned seed) {
  // A fixed seed gives the same bytes on each run, and varied bytes let the comparison notice
  // chunks that are swapped or repeated.
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = char(random());
  return bytes;
}

TEST(TreeLongValue, ChunksAndIndexRows) {
  struct Case {
    size_t size;
    size_t chunks, indexes;
  };
  // An empty value still takes one chunk. 2000000 bytes make 500 chunks, which fill one index; one
  // byte more makes chunk 501 and needs a second index.
  for (Case c : {Case{0, 1, 0}, Case{4000, 1, 0}, Case{4001, 2, 1}, Case{2000000, 500, 1}, Case{2000001, 501, 2}}) {
    dbtest::TempDir dir;
    std::string path = dir.file("a.rdb");
    auto file = dbtest::newDatabase(path);
    uint32_t from = file->takeRowId() + 1;
    std::string value = randomBytes(c.size, unsigned(c.size));
    uint32_t top = 0;
    ASSERT_TRUE(db::tree::putLongValue(*file, value, &top));
    std::vector<BlobRow> rows = blobRows(*file, from);
    size_t chunks = 0, indexes = 0;
    for (const BlobRow& row : rows) (row.kind == kBlobChunk ? chunks : indexes)++;
    EXPECT_EQ(chunks, c.chunks) << c.size;
    EXPECT_EQ(indexes, c.indexes) << c.size;
    EXPECT_EQ(rows.back().rowId, top) << c.size;  // the reference is the last row written
    if (c.indexes == 2) {
      // The second index begins with a pair that leads to the first.
      const BlobRow& first = *std::find_if(rows.begin(), rows.end(), [](auto& r) { return r.kind == kBlobIndex; });
      EXPECT_EQ(first.data.size(), 500u * 8);
      EXPECT_EQ(db::bytes::get32(reinterpret_cast<const uint8_t*>(rows.back().data.data())), first.rowId);
      // Two pairs of eight bytes: the link to the first index, then chunk 501.
      EXPECT_EQ(rows.back().data.size(), 2u * 8);
    }
    // Closing and reopening makes the read depend on what reached the file.
    ASSERT_TRUE(file->close());
    db::OpenError error;
    file = DatabaseFile::open(path, error);
    std::string read;
    ASSERT_TRUE(db::tree::getLongValue(*file, top, &read));
    EXPECT_TRUE(read == value) << c.size;
  }
}

TEST(TreeLongValue, DeletingMarksEveryRowOfTheValue) {
  dbtest::TempDir dir;
  auto file = dbtest::newDatabase(dir.file("a.rdb"));
  uint32_t from = file->takeRowId() + 1;
  uint32_t kept = 0, gone = 0;
  ASSERT_TRUE(db::tree::putLongValue(*file, "short and kept", &kept));
  ASSERT_TRUE(db::tree::putLongValue(*file, randomBytes(9000, 1), &gone));
  ASSERT_TRUE(db::tree::deleteLongValue(*file, gone));
  // The 9000-byte value took three chunks and an index; none of those four rows may show up here.
  std::vector<BlobRow> rows = blobRows(*file, from);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].rowId, kept);
  // Filled beforehand to show that a failed read empties the output.
  std::string read = "stale";
  EXPECT_EQ(db::tree::getLongValue(*file, gone, &read).code(), db::code::kDamaged);
  EXPECT_TRUE(read.empty());
  EXPECT_TRUE(db::tree::deleteLongValue(*file, gone));  // nothing left to delete
  ASSERT_TRUE(db::tree::getLongValue(*file, kept, &read));
  EXPECT_EQ(read, "short and kept");
}

TEST(TreeLongValue, DamagedIndexesReadAsMissing) {
  dbtest::TempDir dir;
  auto file = dbtest::newDatabase(dir.file("a.rdb"));
  auto indexRow = [&](std::vector<uint32_t> rowIds) {
    std::string value(4, '\0');
    db::bytes::put32(reinterpret_cast<uint8_t*>(value.data()), kBlobIndex);
    for (uint32_t id : rowIds) {
      // The row ID goes in the first four bytes; the other four stay zero.
      uint8_t pair[8] = {};
      db::bytes::put32(pair, id);
      value.append(reinterpret_cast<char*>(pair), 8);
    }
    uint32_t rowId = 0;
    EXPECT_TRUE(db::tree::insertRow(*file, kBlobTree, dbtest::row({{1, type::kRaw, value}}), {}, false, &rowId));
    return rowId;
  };
  uint32_t chunk = 0;
  ASSERT_TRUE(db::tree::putLongValue(*file, "chunk", &chunk));
  uint32_t toMissingRow = indexRow({chunk, 999999});
  // An index can only name itself if its row ID is known before insertion, so this counts on the
  // next ID in sequence, which the assertion below confirms.
  uint32_t toItself = indexRow({chunk, toMissingRow + 1});
  ASSERT_EQ(toItself, toMissingRow + 1);
  uint32_t toOneRowTwice = indexRow({chunk, chunk});
  for (uint32_t top : {toMissingRow, toItself, toOneRowTwice}) {
    std::string read;
    EXPECT_EQ(db::tree::getLongValue(*file, top, &read).code(), db::code::kDamaged) << top;
    EXPECT_TRUE(db::tree::deleteLongValue(*file, top)) << top;
  }
}

}  // namespace
