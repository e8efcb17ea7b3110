// The table list of an open database: every user table with its identifier, name, columns
// (in the stored order of their sys$fields rows: collation order of the names) and primary
// key. It is read from sys$tables and sys$fields at open and after a rollback, and kept in
// step with the file by CREATE TABLE and ALTER TABLE … ADD.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/pagestore/Status.h"
#include "db/pagestore/DatabaseFile.h"
#include "db/sql/Statement.h"
#include "db/tree/Tree.h"

namespace db::sql {

constexpr uint8_t kNoType = 255;  // a sys$fields row without a type

struct ColumnInfo {
  uint8_t id = 0;  // the column ordinal: the column id in the table's rows
  std::string name;
  uint8_t type = kNoType;
  bool nullAllowed = true;
  int keyPosition = 0;  // counting from 1; 0 when not part of the primary key
};

struct TableInfo {
  uint32_t id = 0;
  std::string name;
  std::vector<ColumnInfo> columns;
  tree::KeyColumns key;  // column ids in key order

  std::string treeName() const { return std::to_string(id); }
  // The first column whose name equals `column` ignoring case, or null.
  const ColumnInfo* find(std::string_view column) const;
};

class Catalog {
 public:
  Status load(pagestore::DatabaseFile& file);
  // The table named `name` ignoring case, or null. Tables are shared with the cursors that
  // use them, so a change to the list never alters a table a cursor already holds.
  std::shared_ptr<const TableInfo> find(std::string_view name) const;
  const std::vector<std::shared_ptr<const TableInfo>>& tables() const { return tables_; }

  // The table operations; their failures are engine errors (codes 2000 to 2006 and the page
  // store's own). Each runs as one statement (Engine::allOrNothing): the list changes only
  // when the operation succeeded, and a failure part-way leaves catalog rows that the
  // statement's rollback takes back, so the list stays in step with the file.
  Status createTable(pagestore::DatabaseFile& file, const CreateTableStatement& create);
  Status addColumn(pagestore::DatabaseFile& file, const AlterAddStatement& alter);

  // The columns of table `tableId` as its sys$fields rows hold them now.
  static Status readColumns(pagestore::DatabaseFile& file, TableInfo& table);

 private:
  std::vector<std::shared_ptr<const TableInfo>> tables_;  // in identifier order
};

}  // namespace db::sql
