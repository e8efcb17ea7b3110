// Rows and scans for the engine tests.
#include "support/Rows.h"

#include <gtest/gtest.h>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/Format.h"
#include "db/pagestore/PageLayout.h"

namespace dbtest {

using db::tree::Item;
using namespace db::format;

// Builds row images from typed items, stores them in trees and reads trees back by two routes.
// scanRows goes through the tree cursor and sees what a reader would, while rawEntries walks the
// pages itself and also returns entries that a scan leaves out. newDatabase prepares the file and
// table that insertKeyed and the other helpers can work on.
db::tree::Item text(uint8_t column, std::string value) { return Item{column, type::kVarchar, std::move(value)}; }

db::tree::Item integer(uint8_t column, int32_t value) {
  std::string bytes(4, '\0');
  db::bytes::put32(reinterpret_cast<uint8_t*>(bytes.data()), uint32_t(value));
  return Item{column, type::kInteger, bytes};
}

db::tree::Item null(uint8_t column) { return Item{column, type::kNone, ""}; }

std::string row(const std::vector<db::tree::Item>& items) {
  std::string image;
  db::Status status = db::tree::buildRowImage(items, image);
  EXPECT_TRUE(status) << status.message();
  return image;
}

std::string textOf(std::string_view rowImage, uint8_t column) {
  return std::string(db::tree::columnOf(rowImage, column).bytes);
}

// Gives -1 for a column that is not an integer, including an absent or null one, so a stored -1
// cannot be told apart from these.
int32_t integerOf(std::string_view rowImage, uint8_t column) {
  db::tree::ColumnView view = db::tree::columnOf(rowImage, column);
  if (view.type != type::kInteger) return -1;
  return int32_t(db::bytes::get32(reinterpret_cast<const uint8_t*>(view.bytes.data())));
}

std::vector<std::string> scanRows(db::pagestore::DatabaseFile& file, const std::string& name,
                                  const db::tree::KeyColumns& keys) {
  std::vector<std::string> rows;
  std::unique_ptr<db::tree::TreeCursor> cursor;
  db::Status status = db::tree::TreeCursor::open(file, name, keys, std::nullopt, cursor);
  EXPECT_TRUE(status) << status.message();
  // The open can succeed without giving a cursor, so this is checked apart from the status.
  if (!cursor) {
    ADD_FAILURE() << "no tree " << name;
    return rows;
  }
  for (bool found = true;;) {
    status = cursor->next(&found);
    EXPECT_TRUE(status) << status.message();
    // EXPECT_TRUE does not leave the function, so a failed read has to end the loop here.
    if (!status || !found) break;
    rows.emplace_back(cursor->rowImage());
  }
  return rows;
}

namespace {

// Depth first: an interior entry is recorded, then the page it points to is collected before the
// next entry, which gives the leaf entries from left to right.
void collect(db::pagestore::DatabaseFile& file, uint32_t number, TreeEntries& out) {
  namespace page = db::pagestore::page;
  db::pagestore::PageRef ref;
  // ASSERT_TRUE returns from this call alone, so an unreadable page drops its own subtree and the
  // walk goes on with its siblings.
  ASSERT_TRUE(file.usePage(number, ref));
  bool interior = page::kind(ref.image()) == kInterior;
  // Entries lie back to back from offset 0. With lengths 40 and 60, used is 100 and the walk stops
  // at 0, then 40, then ends.
  for (uint32_t at = 0; at < page::used(ref.image()); at += page::entryLength(ref.data() + at)) {
    std::string entry(reinterpret_cast<const char*>(ref.data() + at), page::entryLength(ref.data() + at));
    if (!interior) {
      out.leaf.push_back(entry);
      continue;
    }
    out.interior.push_back(entry);
    collect(file, page::child(ref.data() + at), out);
  }
}

}  // namespace

TreeEntries rawEntries(db::pagestore::DatabaseFile& file, const std::string& name) {
  TreeEntries entries;
  db::pagestore::PageRef catalog;
  EXPECT_TRUE(file.usePage(file.masterRoot(), catalog));
  namespace page = db::pagestore::page;
  // Walks the master root page alone, without descending, so the tree must be listed on that page.
  for (uint32_t at = 0; at < page::used(catalog.image()); at += page::entryLength(catalog.data() + at)) {
    const uint8_t* entry = catalog.data() + at;
    std::string entryName(reinterpret_cast<const char*>(entry + kCatalogName), db::bytes::get32(entry + kCatalogNameLength));
    // The status test passes over catalog entries that carry the name but are no longer live.
    if (entryName == name && page::status(entry) == kLive) collect(file, db::bytes::get32(entry + kCatalogRoot), entries);
  }
  return entries;
}

db::Status insertKeyed(db::pagestore::DatabaseFile& file, const std::string& name, int32_t key,
                       const std::string& payload, bool unique) {
  return db::tree::insertRow(file, name, row({integer(0, key), text(1, payload)}), {0}, unique);
}

// The first row id that a new file gives out, as decimal text; newDatabase checks that this still
// holds.
const std::string kTable = "4";

namespace {

Item smallint(uint8_t column, int16_t value) {
  std::string bytes(2, '\0');
  db::bytes::put16(reinterpret_cast<uint8_t*>(bytes.data()), uint16_t(value));
  return Item{column, type::kSmallint, bytes};
}

}  // namespace

std::unique_ptr<db::pagestore::DatabaseFile> newDatabase(const std::string& path) {
  db::OpenError error;
  auto file = db::pagestore::DatabaseFile::create(path, error);
  EXPECT_TRUE(file) << error.detail;
  if (!file) return nullptr;
  // Must come before anything else takes a row id, or the table's number would no longer match
  // kTable.
  uint32_t table = file->takeRowId();
  EXPECT_EQ(std::to_string(table), kTable);
  EXPECT_TRUE(db::tree::createTree(*file, kTable));
  // Columns 0 and 2, the table number and the column name, form the unique key, so the rows for
  // "key" and "payload" do not collide. Column 5 is set for the key column and left out for the
  // payload.
  EXPECT_TRUE(db::tree::insertRow(*file, kFieldsTree,
                                  row({integer(0, int32_t(table)), integer(1, 0), text(2, "key"), smallint(3, 0),
                                       smallint(4, type::kInteger), smallint(5, 1)}),
                                  {0, 2}, true));
  EXPECT_TRUE(db::tree::insertRow(*file, kFieldsTree,
                                  row({integer(0, int32_t(table)), integer(1, 1), text(2, "payload"), smallint(3, 1),
                                       smallint(4, type::kVarchar)}),
                                  {0, 2}, true));
  // A test that rolls back its own changes returns to this state, with the table present and
  // empty.
  EXPECT_TRUE(file->commit());
  return file;
}

}  // namespace dbtest
