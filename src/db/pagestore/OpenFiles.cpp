// The open database files of this process; see OpenFiles.h.
#include "db/pagestore/OpenFiles.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <optional>

#include "db/pagestore/Journal.h"

namespace db::pagestore {

namespace {

struct Held {
  std::string path;
  std::optional<FileIdentity> identity;  // of the file when it was noted: it may be renamed since
};

std::mutex guard;
std::map<const void*, Held>& held() {
  static std::map<const void*, Held> files;
  return files;
}

std::optional<FileIdentity> identityOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{uint64_t(info.st_dev), uint64_t(info.st_ino)};
}

}  // namespace

void noteOpenFile(const void* owner, const std::string& path) {
  const std::optional<FileIdentity> identity = identityOf(path);
  std::lock_guard lock(guard);
  held()[owner] = Held{path, identity};
}

void noteClosedFile(const void* owner) {
  std::lock_guard lock(guard);
  held().erase(owner);
}

std::vector<FileIdentity> openFileIdentities() {
  std::vector<Held> files;
  {
    std::lock_guard lock(guard);
    for (const auto& [owner, file] : held()) files.push_back(file);
  }
  std::vector<FileIdentity> identities;
  for (const Held& file : files)
    for (const auto& identity : {file.identity, identityOf(file.path), identityOf(journalPathFor(file.path))})
      if (identity) identities.push_back(*identity);
  return identities;
}

std::vector<std::string> openJournalPaths() {
  std::lock_guard lock(guard);
  std::vector<std::string> paths;
  for (const auto& [owner, file] : held()) paths.push_back(journalPathFor(file.path));
  return paths;
}

}  // namespace db::pagestore
