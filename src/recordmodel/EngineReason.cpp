// The engine's error as a reason.
#include "recordmodel/EngineReason.h"

#include "db/sql/Database.h"

namespace records {

QString engineReason(const db::Database& database) {
  return QStringLiteral("%1 (error %2)")
      .arg(QString::fromStdString(database.ErrorMessage()))
      .arg(database.ErrorCode());
}

}  // namespace records
