// The engine's errors as reasons.
#include "recordmodel/EngineReason.h"

#include <string>

#include "db/Database.h"

namespace recordmodel {

namespace {

// Shared by both engineReason overloads, so database and cursor errors read alike; the message
// bytes are decoded as UTF-8.
QString withCode(const std::string& message, int code) {
  return QStringLiteral("%1 (error %2)").arg(QString::fromStdString(message)).arg(code);
}

}  // namespace

QString engineReason(const db::Database& database) {
  return withCode(database.ErrorMessage(), database.ErrorCode());
}

QString engineReason(const db::DatabaseCursor& cursor) {
  return withCode(cursor.ErrorMessage(), cursor.ErrorCode());
}

QString openReason(const db::OpenError& error) {
  // The detail replaces the message when it isn't empty; unlike engineReason, no code is appended.
  return QString::fromStdString(error.detail.empty() ? error.message : error.detail);
}

}  // namespace recordmodel
