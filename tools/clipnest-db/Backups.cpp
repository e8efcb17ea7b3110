// Finding, checking and thinning out backup copies; see Backups.h.
#include "Backups.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <QFile>

#include "db/Database.h"
#include "recordmodel/BackupName.h"

namespace clipnest_db {

namespace {

std::string baseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The stamp of record one, the same in a database and in every copy of it; nil when there is
// no record one (or no record table).
std::optional<std::string> recordOneStamp(db::Database& database) {
  auto cursor = database.SQLSelect("Select DATE from allpagestore where id =1");
  if (!cursor || cursor->eof()) return std::nullopt;
  std::string stamp = cursor->IdxField(1)->StringValue();
  cursor->Close();
  return stamp;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool newerFirst(const Backup& a, const Backup& b) {
  if (a.changed.tv_sec != b.changed.tv_sec) return a.changed.tv_sec > b.changed.tv_sec;
  if (a.changed.tv_nsec != b.changed.tv_nsec) return a.changed.tv_nsec > b.changed.tv_nsec;
  return a.name > b.name;
}

// Opens and checks one backup; `whileOpen` runs with the copy held open when it is sound.
void examine(const std::string& path, const std::optional<std::string>& stamp, Backup& backup,
             const std::function<void()>& whileOpen) {
  db::OpenError error;
  // Read only: a copy is looked at, never changed (not even by the purge of its deleted rows),
  // so it stays the byte-for-byte copy it was made as, with its time of change.
  auto copy = db::Database::Open(path, &error, db::Links::Refuse, db::Access::ReadOnly);
  if (!copy) {
    backup.state = Backup::State::DoesNotOpen;
    backup.detail = error.detail.empty() ? error.message : error.detail;
    return;
  }
  std::vector<std::string> problems = copy->Check();
  if (!problems.empty()) {
    backup.state = Backup::State::Damaged;
    backup.detail = problems.front();
  } else if (!stamp || recordOneStamp(*copy) != stamp) {
    backup.state = Backup::State::OtherDatabase;
    backup.detail = "its record one differs from the database's";
  } else {
    backup.state = Backup::State::Sound;
    whileOpen();
  }
  copy->Close();
}

}  // namespace

BackupList listBackups(const std::string& databasePath, db::Database& database, std::optional<uint64_t> keep) {
  BackupList list;
  const std::string folder = folderOf(databasePath), databaseName = baseName(databasePath);
  struct stat databaseFile {};
  const bool databaseKnown = ::stat(databasePath.c_str(), &databaseFile) == 0;
  DIR* entries = ::opendir(folder.c_str());
  if (!entries) {
    list.error = "The folder " + folder + " cannot be read: " + std::strerror(errno);
    return list;
  }
  while (dirent* entry = ::readdir(entries)) {
    std::string name = entry->d_name;
    if (name == databaseName || !records::isBackupName(QFile::decodeName(databaseName.c_str()), QFile::decodeName(name.c_str())))
      continue;
    struct stat file {};
    if (::lstat((folder + "/" + name).c_str(), &file) != 0) continue;  // gone meanwhile
    if (databaseKnown && sameFile(file, databaseFile)) continue;
    Backup backup;
    backup.name = name;
    backup.bytes = uint64_t(file.st_size);
    backup.changed = file.st_mtim;
    if (S_ISLNK(file.st_mode)) {
      backup.state = Backup::State::Link;
      backup.detail = "a symbolic link";
    }
    list.backups.push_back(backup);
  }
  ::closedir(entries);
  std::sort(list.backups.begin(), list.backups.end(), newerFirst);

  const std::optional<std::string> stamp = recordOneStamp(database);
  uint64_t soundSeen = 0;
  for (Backup& backup : list.backups) {
    if (backup.state == Backup::State::Link) continue;
    const std::string path = folder + "/" + backup.name;
    examine(path, stamp, backup, [&] {
      if (!keep || ++soundSeen <= *keep) return;
      if (::unlink(path.c_str()) == 0) {
        backup.removed = true;
      } else if (list.error.empty()) {
        list.error = "The backup " + backup.name + " cannot be removed: " + std::strerror(errno);
      }
    });
  }
  return list;
}

std::string stateText(const Backup& backup) {
  switch (backup.state) {
    case Backup::State::Sound: return "sound";
    case Backup::State::OtherDatabase: return "another database: " + backup.detail;
    case Backup::State::Damaged: return "damaged: " + backup.detail;
    case Backup::State::DoesNotOpen: return "does not open: " + backup.detail;
    case Backup::State::Link: return "not a file: " + backup.detail;
  }
  return {};
}

}  // namespace clipnest_db
