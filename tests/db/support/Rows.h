// Building rows and reading trees back for the page store and tree tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/pagestore/DatabaseFile.h"
#include "db/tree/Tree.h"

namespace dbtest {

db::tree::Item text(uint8_t column, std::string value);
db::tree::Item integer(uint8_t column, int32_t value);
db::tree::Item null(uint8_t column);

// A row image of the items (the test fails when it cannot be built).
std::string row(const std::vector<db::tree::Item>& items);

// The text of a varchar column of a row image ("" when absent).
std::string textOf(std::string_view rowImage, uint8_t column);
int32_t integerOf(std::string_view rowImage, uint8_t column);

// Every live row of tree `name`, in scan order.
std::vector<std::string> scanRows(db::pagestore::DatabaseFile& file, const std::string& name,
                                  const db::tree::KeyColumns& keys = {});

// Every entry of tree `name` as the pages hold it, whatever its status: the leaf entries in
// key order, and the entries of its interior pages.
struct TreeEntries {
  std::vector<std::string> leaf, interior;
};
TreeEntries rawEntries(db::pagestore::DatabaseFile& file, const std::string& name);

// Inserts a row (column 0 integer `key`, column 1 text `payload`) into tree `name`.
db::Status insertKeyed(db::pagestore::DatabaseFile& file, const std::string& name, int32_t key,
                       const std::string& payload, bool unique = true);

// The tree of the table newDatabase makes: column 0 (integer) is its key, column 1 a text.
// Its sys$fields rows say so, as the statement layer's would, so the structural check
// knows its key.
extern const std::string kTable;

// A new committed database with the table kTable.
std::unique_ptr<db::pagestore::DatabaseFile> newDatabase(const std::string& path);

}  // namespace dbtest
