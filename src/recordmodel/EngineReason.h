// The engine's errors in words for the user: a message and its code, as "… (error 102)".
#pragma once

#include <QString>

namespace db {
class Database;
class DatabaseCursor;
struct OpenError;
}  // namespace db

namespace recordmodel {

// The database's last error.
QString engineReason(const db::Database& database);
// The first error a cursor's operations met.
QString engineReason(const db::DatabaseCursor& cursor);
// Why a database file could not be created or opened: the engine's sentence for the user.
QString openReason(const db::OpenError& error);

}  // namespace recordmodel
