// The tool's --new: a database made as the record window's "New!" makes one, so that .import
// and the window work on it at once.
#pragma once

#include <memory>
#include <string>

#include "db/Database.h"

namespace clipnest_db {

// Creates the database at path (as Database::Create: atomically, replacing only a database of
// this format nobody has open) with the record table and its welcome record, stamped now.
std::shared_ptr<db::Database> createRecordDatabase(const std::string& path, db::OpenError* error);

}  // namespace clipnest_db
