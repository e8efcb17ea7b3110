// The database of --new; see NewDatabase.h.
#include "NewDatabase.h"

#include <QDateTime>

#include "recordmodel/RecordModel.h"
#include "recordmodel/RecordState.h"
#include "shell/Maker.h"

namespace clipnest_db {

std::shared_ptr<db::Database> createRecordDatabase(const std::string& path, db::OpenError* error) {
  return db::Database::Create(path, error, [](db::Database& database) {
    recordmodel::RecordState state;
    state.currentDatabase = database.shared_from_this();
    return recordmodel::createRecordTable(state) &&
           recordmodel::writeRecordOne(state, recordmodel::Stamp(QDateTime::currentDateTime()),
                                   QString::fromLatin1(shell::makerWebSite));
  });
}

}  // namespace clipnest_db
