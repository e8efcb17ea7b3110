// Row images, keys and inserting rows: the bytes of a row entry and of a table's catalog
// entry, the key order of every piece type, and rows (or keys) too large to store, which
// are refused without touching the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/Format.h"
#include "db/tree/Tree.h"
#include "support/Rows.h"
#include "support/TempDir.h"

namespace {

using db::pagestore::DatabaseFile;
using db::tree::Item;
using namespace db::format;
using dbtest::integer;
using dbtest::null;
using dbtest::row;
using dbtest::text;

std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string pageData(const std::string& file, uint32_t page, size_t length) {
  return file.substr(pageOffset(page) + kPageHeaderSize, length);
}

TEST(TreeRows, TableTreeOnPageFourAndTheThirtyNineByteEntry) {
  dbtest::TempDir dir;
  std::string path = dir.file("a.rdb");
  db::OpenError error;
  auto file = DatabaseFile::create(path, error);
  ASSERT_TRUE(file);
  uint32_t table = file->takeRowId();
  ASSERT_EQ(table, 4u);
  ASSERT_TRUE(db::tree::createTree(*file, std::to_string(table)));
  // The record's columns set in the order id, TEXT, URL, DATE list them DATE, URL, TEXT, id.
  std::string image = row({text(3, "d"), text(2, "u"), text(1, "ab"), text(0, "1")});
  uint32_t rowId = 0;
  ASSERT_TRUE(db::tree::insertRow(*file, "4", image, {}, false, &rowId));
  ASSERT_TRUE(file->commit());

  std::string bytes = dbtest::readFile(path);
  EXPECT_EQ(bytes.size(), 64u + 5 * kPageSize);
 uint8_t id[4];
  db::bytes::put32(id, rowId);
  std::string expected = "00 27 41 00 00 01 " + hex(std::string_view(reinterpret_cast<char*>(id), 4)) +
             " 03 05 00 00 00 01 64 02 05 00 00 00 01 75 01 05 00 00 00 02 61 62 00 05 00 00 00 01 31";
  EXPECT_EQ(hex(pageData(bytes, 4, 39)), expected);
  EXPECT_EQ(db::bytes::get16(reinterpret_cast<const uint8_t*>(bytes.data()) + pageOffset(4) + kPageUsed), 39u);

  // The tree named "4" has page 4 as its root: its master catalog entry says so.
  std::string catalog = pageData(bytes, 0, kPageCapacity);
  size_t name = catalog.find(std::string("\0\0\0\x01" "4", 5));
  ASSERT_NE(name, std::string::npos);
  EXPECT_EQ(db::bytes::get32(reinterpret_cast<const uint8_t*>(catalog.data()) + name - 4), 4u);
}

TEST(TreeRows, KeyPiecesSortInTheOrderOfTheirValues) {
  auto key = [](uint8_t type, std::string value) { return db::tree::encodeKey({Item{0, type, std::move(value)}}); };
  auto be = [](uint64_t v, int size) {
    std::string s(size_t(size), '\0');
    for (int i = size - 1; i >= 0; --i, v >>= 8) s[size_t(i)] = char(v & 0xFF);
    return s;
  };
  auto floatBits = [&](float f) { uint32_t u; std::memcpy(&u, &f, 4); return be(u, 4); };
  auto doubleBits = [&](double d) { uint64_t u; std::memcpy(&u, &d, 8); return be(u, 8); };
  std::vector<std::vector<std::string>> ascending = {
      {key(type::kNone, ""), key(type::kInteger, be(uint32_t(-5), 4)), key(type::kInteger, be(0, 4)),
       key(type::kInteger, be(7, 4))},
      {key(type::kSmallint, be(uint16_t(-300), 2)), key(type::kSmallint, be(2, 2))},
      {key(type::kFloat, floatBits(-2.5f)), key(type::kFloat, floatBits(-1.0f)), key(type::kFloat, floatBits(0.0f)),
       key(type::kFloat, floatBits(3.25f))},
      {key(type::kDouble, doubleBits(-1e10)), key(type::kDouble, doubleBits(-0.5)), key(type::kDouble, doubleBits(2.0))},
      // Collation: upper case just before lower case; a prefix first.
      {key(type::kVarchar, "A"), key(type::kVarchar, "a"), key(type::kVarchar, "ab"), key(type::kVarchar, "B")},
      {key(type::kVarchar, "DATE"), key(type::kVarchar, "id"), key(type::kVarchar, "TEXT"), key(type::kVarchar, "URL")},
  };
  for (const auto& run : ascending) {
    EXPECT_TRUE(std::is_sorted(run.begin(), run.end())) << hex(run.front());
    EXPECT_TRUE(std::adjacent_find(run.begin(), run.end()) == run.end());
  }
  EXPECT_EQ(hex(key(type::kVarchar, "Di")), "01 5e 77 00");
  EXPECT_EQ(hex(key(type::kNone, "")), "00");
}

TEST(TreeRows, ColumnsAreFoundByIdAndUnknownTypesEndTheItems) {
  std::string image = row({text(2, "two"), integer(7, -3), text(1, "")});
  EXPECT_EQ(db::tree::columnOf(image, 2).bytes, "two");
  EXPECT_EQ(dbtest::integerOf(image, 7), -3);
  EXPECT_EQ(db::tree::columnOf(image, 1).type, type::kVarchar);  // an empty text is not NULL
  EXPECT_EQ(db::tree::columnOf(image, 1).bytes.size(), 0u);
  EXPECT_EQ(db::tree::columnOf(image, 9).type, type::kNone);
  std::string unknownType = image;
  unknownType[kLeafContent + 1] = char(99);  // the first item's type code: nothing after it counts
  EXPECT_EQ(db::tree::columnOf(unknownType, 7).type, type::kNone);
  // A text length running past the row reads as absent, never past the bytes.
  std::string overrun = image;
  db::bytes::put32(reinterpret_cast<uint8_t*>(overrun.data()) + kLeafContent + 2, 5000);
  EXPECT_EQ(db::tree::columnOf(overrun, 2).type, type::kNone);
  EXPECT_EQ(db::tree::columnOf(std::string_view(image).substr(0, 12), 2).type, type::kNone);
}

TEST(TreeRows, TooLargeRowsAndKeysAreRefusedWithoutTouchingTheFile) {
  dbtest::TempDir dir;
  std::string path = dir.file("a.rdb");
  auto file = dbtest::newDatabase(path);
  std::string before = dbtest::readFile(path);

  std::string image;
  EXPECT_TRUE(db::tree::buildRowImage({text(1, std::string(8158, 'x'))}, image));
  EXPECT_EQ(image.size(), 8174u);
  db::Status refused = db::tree::buildRowImage({text(1, std::string(8159, 'x'))}, image);
  EXPECT_EQ(refused.code(), db::code::kRowTooLarge);
  EXPECT_FALSE(refused.message().empty());

  std::string oversized(8175, '\0');
  EXPECT_EQ(db::tree::insertRow(*file, dbtest::kTable, oversized, {}, false).code(), db::code::kRowTooLarge);

  // Many NULL key columns add key bytes but no row bytes: the key would not fit as a separator.
  std::vector<Item> items = {text(0, std::string(8150, 'k'))};
  db::tree::KeyColumns keys = {0};
  for (uint8_t c = 1; c <= 20; ++c) keys.push_back(c), items.push_back(null(c));
  std::string wideKey = row(items);
  EXPECT_LE(wideKey.size(), 8174u);
  EXPECT_EQ(db::tree::insertRow(*file, dbtest::kTable, wideKey, keys, true).code(), db::code::kRowTooLarge);
  EXPECT_EQ(db::tree::createTree(*file, std::string(8160, 'n')).code(), db::code::kRowTooLarge);

  EXPECT_FALSE(file->inWriteTransaction());
  ASSERT_TRUE(file->close());
  EXPECT_TRUE(dbtest::readFile(path) == before);

  // With fewer NULL columns the same row is stored.
  db::OpenError error;
  file = DatabaseFile::open(path, error);
  keys.resize(5);
  EXPECT_TRUE(db::tree::insertRow(*file, dbtest::kTable, wideKey, keys, true));
  EXPECT_EQ(dbtest::scanRows(*file, dbtest::kTable, keys).size(), 1u);
}

TEST(TreeRows, UniqueInsertRefusesAnEqualKey) {
  dbtest::TempDir dir;
  auto file = dbtest::newDatabase(dir.file("a.rdb"));
  ASSERT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, 5, "first"));
  db::Status again = dbtest::insertKeyed(*file, dbtest::kTable, 5, "second");
  EXPECT_EQ(again.code(), 2003);
  EXPECT_EQ(again.message(), "Insert failed: primary key violation");
  EXPECT_TRUE(dbtest::insertKeyed(*file, dbtest::kTable, 5, "duplicate allowed", false));
  EXPECT_EQ(dbtest::scanRows(*file, dbtest::kTable, {0}).size(), 2u);
  EXPECT_EQ(db::tree::insertRow(*file, "no such tree", row({integer(0, 1)}), {}, false).code(), db::code::kDamaged);
}

}  // namespace
