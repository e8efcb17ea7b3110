// Creating a database file: the page store makes the file, its header and the master
// catalog; the three catalog trees are trees, so this step lives above the page store.
#include "db/pagestore/DatabaseFile.h"
#include "db/pagestore/Format.h"
#include "db/tree/Tree.h"

namespace db::pagestore {

std::unique_ptr<DatabaseFile> DatabaseFile::create(const std::string& path, OpenError& error, Placement placement) {
  std::unique_ptr<DatabaseFile> file = createEmpty(path, error, placement);
  if (!file) return nullptr;
  for (const char* name : {format::kTablesTree, format::kFieldsTree, format::kBlobTree}) {
    Status status = tree::createTree(*file, name);
    if (!status) {
      file->abandon();
      error = OpenError{code::kOpen, "Unable to create database", OpenFailure::IoError,
                        "The catalog could not be made: " + status.message()};
      return nullptr;
    }
  }
  return file;
}

}  // namespace db::pagestore
