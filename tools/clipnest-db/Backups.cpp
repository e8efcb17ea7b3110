// Finding, checking and thinning out backup copies; see Backups.h.
#include "Backups.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "JsonText.h"
#include "db/sql/Database.h"

namespace clipnest_db {

namespace {

constexpr char kExtension[] = ".rdb";

// The first `count` characters (UTF-8 sequences; a stray byte counts as one) of text.
std::string firstCharacters(const std::string& text, size_t count) {
  std::string_view rest = text;
  size_t bytes = 0;
  for (size_t i = 0; i < count && bytes < text.size(); ++i)
    bytes += std::max<size_t>(1, utf8SequenceLength(rest.substr(bytes)));
  return text.substr(0, bytes);
}

// Whether digits split into month, day, hour, minute and second (in this order), each written
// without leading zeros and within its range.
bool splitsIntoMoment(std::string_view digits, size_t field = 0) {
  static constexpr int kLow[] = {1, 1, 0, 0, 0}, kHigh[] = {12, 31, 23, 59, 59};
  if (field == 5) return digits.empty();
  for (size_t length = 1; length <= 2 && length <= digits.size(); ++length) {
    if (length == 2 && digits[0] == '0') break;
    int value = std::stoi(std::string(digits.substr(0, length)));
    if (value >= kLow[field] && value <= kHigh[field] && splitsIntoMoment(digits.substr(length), field + 1)) return true;
  }
  return false;
}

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
  auto copy = db::Database::Open(path, &error);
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

bool isBackupName(const std::string& databaseName, const std::string& name) {
  const std::string prefix = firstCharacters(databaseName, 2);
  const size_t extension = sizeof kExtension - 1;
  if (name.size() < prefix.size() + extension || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - extension, extension, kExtension) != 0)
    return false;
  std::string_view digits(name.data() + prefix.size(), name.size() - prefix.size() - extension);
  if (digits.size() < 2 + 5 || digits.size() > 2 + 10) return false;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return splitsIntoMoment(digits.substr(2));  // after the year's two digits
}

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
    if (name == databaseName || !isBackupName(databaseName, name)) continue;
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
