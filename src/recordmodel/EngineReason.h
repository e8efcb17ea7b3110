// The engine's last error in words for the user: its message and code, as "… (error 102)".
#pragma once

#include <QString>

namespace db {
class Database;
}

namespace records {

QString engineReason(const db::Database& database);

}  // namespace records
