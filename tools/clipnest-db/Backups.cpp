// Finding, checking and thinning out backup copies; see Backups.h.
#include "Backups.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>

#include <QDateTime>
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

// The records of a database by number, each as a digest of its fields.
using Records = std::unordered_map<std::string, size_t>;

// Each row of the statement's answer as its first field and all its fields joined; nil when
// there is no record table.
std::optional<std::vector<std::pair<std::string, std::string>>> rowsOf(db::Database& database, const char* statement) {
  auto cursor = database.SQLSelect(statement);
  if (!cursor) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> rows;
  for (; !cursor->eof(); cursor->MoveNext()) {
    std::string fields;
    for (int i = 1; i <= cursor->FieldCount(); ++i) fields += cursor->IdxField(i)->StringValue() + '\0';
    rows.emplace_back(cursor->IdxField(1)->StringValue(), std::move(fields));
  }
  cursor->Close();
  if (cursor->Error()) return std::nullopt;
  return rows;
}

// Record one, stamped when the database was made and the same in every copy of it (all its
// fields: a template copied under another name has the same DATE); nil when there is none.
std::optional<std::string> recordOne(db::Database& database) {
  auto rows = rowsOf(database, "Select id, TEXT, URL, DATE from allpagestore where id =1");
  if (!rows || rows->empty()) return std::nullopt;
  return rows->front().second;
}

Records recordsOf(db::Database& database) {
  Records records;
  if (auto rows = rowsOf(database, "Select id, TEXT, URL, DATE from allpagestore")) {
    for (auto& [id, fields] : *rows) records[id] = std::hash<std::string>{}(fields);
  }
  return records;
}

// How many records of `copy` the database holds as they are in the copy.
size_t sharedRecords(const Records& copy, const Records& database) {
  size_t shared = 0;
  for (const auto& [id, digest] : copy) {
    auto found = database.find(id);
    shared += found != database.end() && found->second == digest;
  }
  return shared;
}

// Another database of the folder whose backups are named as ours are and whose record one is
// ours: a copy of the same template, or of this very database, living on under its own name.
struct Sibling {
  std::string name;
  Records records;
};

std::vector<Sibling> siblingsOf(const std::string& folder, const std::string& databaseName,
                                const std::optional<std::string>& ourRecordOne) {
  std::vector<Sibling> siblings;
  const QDateTime probe(QDate(2000, 1, 1), QTime(0, 0));
  const QString ours = QFile::decodeName(databaseName.c_str());
  DIR* entries = ::opendir(folder.c_str());
  while (entries && ourRecordOne) {
    const dirent* entry = ::readdir(entries);
    if (!entry) break;
    const std::string name = entry->d_name;
    const QString decoded = QFile::decodeName(name.c_str());
    if (name == databaseName || !decoded.endsWith(QStringLiteral(".rdb")) || recordmodel::isBackupName(ours, decoded) ||
        recordmodel::backupName(decoded, probe) != recordmodel::backupName(ours, probe))
      continue;
    // Looked at read only; one in use (or not a database) cannot be told and is passed over.
    auto other = db::Database::Open(folder + "/" + name, nullptr, db::Links::Refuse, db::Access::ReadOnly);
    if (other && recordOne(*other) == ourRecordOne) siblings.push_back({name, recordsOf(*other)});
    if (other) other->Close();
  }
  if (entries) ::closedir(entries);
  return siblings;
}

// What the examination of a copy compares it with.
struct Ours {
  std::optional<std::string> recordOne;
  std::vector<Sibling> siblings;
  std::optional<Records> records;  // of the database, read when a sibling makes it needed
};

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool newerFirst(const Backup& a, const Backup& b) {
  if (a.changed.tv_sec != b.changed.tv_sec) return a.changed.tv_sec > b.changed.tv_sec;
  if (a.changed.tv_nsec != b.changed.tv_nsec) return a.changed.tv_nsec > b.changed.tv_nsec;
  return a.name > b.name;
}

// The sibling whose records the copy holds more of than of the database's, if any: the copy
// is that database's backup.
const Sibling* ownerAmong(db::Database& copy, db::Database& database, Ours& ours) {
  if (ours.siblings.empty()) return nullptr;
  if (!ours.records) ours.records = recordsOf(database);
  const Records records = recordsOf(copy);
  size_t best = sharedRecords(records, *ours.records);
  const Sibling* owner = nullptr;
  for (const Sibling& sibling : ours.siblings) {
    const size_t shared = sharedRecords(records, sibling.records);
    if (shared > best) best = shared, owner = &sibling;
  }
  return owner;
}

// Opens and checks one backup; `whileOpen` runs with the copy held open when it is sound.
void examine(const std::string& path, db::Database& database, Ours& ours, Backup& backup,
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
  } else if (!ours.recordOne || recordOne(*copy) != ours.recordOne) {
    backup.state = Backup::State::OtherDatabase;
    backup.detail = "its record one differs from the database's";
  } else if (const Sibling* owner = ownerAmong(*copy, database, ours)) {
    backup.state = Backup::State::OtherDatabase;
    backup.detail = "its records are those of " + owner->name;
  } else {
    backup.state = Backup::State::Sound;
    whileOpen();
  }
  copy->Close();
}

std::string stateOf(const Backup& backup) {
  switch (backup.state) {
    case Backup::State::Sound: return "sound";
    case Backup::State::OtherDatabase: return "another database: " + backup.detail;
    case Backup::State::Damaged: return "damaged: " + backup.detail;
    case Backup::State::DoesNotOpen: return "does not open: " + backup.detail;
    case Backup::State::Link: return "not a file: " + backup.detail;
  }
  return {};
}

}  // namespace

BackupList listBackups(const std::string& databasePath, db::Database& database, std::optional<uint64_t> keep) {
  BackupList list;
  const std::string folder = folderOf(databasePath), databaseName = baseName(databasePath);
  struct stat databaseFile {};
  const bool databaseKnown = ::stat(databasePath.c_str(), &databaseFile) == 0;
  std::map<std::pair<dev_t, ino_t>, size_t> files;  // each file's first name in the list
  std::vector<std::pair<dev_t, ino_t>> identities;
  DIR* entries = ::opendir(folder.c_str());
  if (!entries) {
    list.error = "The folder " + folder + " cannot be read: " + std::strerror(errno);
    return list;
  }
  while (dirent* entry = ::readdir(entries)) {
    std::string name = entry->d_name;
    if (name == databaseName || !recordmodel::isBackupName(QFile::decodeName(databaseName.c_str()), QFile::decodeName(name.c_str())))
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
    identities.emplace_back(file.st_dev, file.st_ino);
  }
  ::closedir(entries);
  std::vector<size_t> order(list.backups.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return newerFirst(list.backups[a], list.backups[b]); });
  std::vector<Backup> sorted;
  for (size_t i : order) sorted.push_back(list.backups[i]);
  list.backups = std::move(sorted);

  Ours ours{recordOne(database), {}, std::nullopt};
  ours.siblings = siblingsOf(folder, databaseName, ours.recordOne);
  uint64_t soundSeen = 0;
  // By name under the writer's rules: a name swapped for a link, a folder or the open
  // database since the listing is not removed.
  const auto remove = [&](Backup& backup) {
    if (const db::FileOutcome removed = db::removeFileByName(folder + "/" + backup.name, true); removed) {
      backup.removed = true;
    } else if (list.error.empty()) {
      list.error = "The backup " + backup.name + " cannot be removed: " + removed.message;
    }
  };
  for (size_t i = 0; i < list.backups.size(); ++i) {
    Backup& backup = list.backups[i];
    if (backup.state == Backup::State::Link) continue;
    // A second name of a file already listed is that file: it is counted once, and goes with it.
    const auto [first, isFirst] = files.emplace(identities[order[i]], i);
    if (!isFirst) {
      const Backup& same = list.backups[first->second];
      backup.state = same.state;
      backup.detail = same.detail;
      backup.sameAs = same.name;
      if (same.removed) remove(backup);
      continue;
    }
    examine(folder + "/" + backup.name, database, ours, backup, [&] {
      if (keep && ++soundSeen > *keep) remove(backup);
    });
  }
  return list;
}

std::string stateText(const Backup& backup) {
  if (!backup.sameAs.empty()) return stateOf(backup) + " (the same file as " + backup.sameAs + ")";
  return stateOf(backup);
}

}  // namespace clipnest_db
