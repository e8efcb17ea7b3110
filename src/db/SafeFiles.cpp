// Writing files by name relative to a handle of their folder; see SafeFiles.h.
#include "db/SafeFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "db/pagestore/OpenFiles.h"
#include "db/pagestore/PartialNames.h"

namespace db {

namespace {

// A descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }
  void take(int fd) {
    reset();
    fd_ = fd;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Closes now, with the outcome: a file system may report a failed write only here.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 || errno == EINTR;
  }

 private:
  int fd_;
};

std::string reason(int error) { return std::strerror(error); }

FileOutcome refused(FileRefusal refusal, std::string message) { return {refusal, std::move(message)}; }

FileOutcome failed(const std::string& path, const char* what, int error) {
  return refused(FileRefusal::Failed, "The file " + path + " " + what + ": " + reason(error));
}

// The folder a path names its file in, and the file's name in it.
std::pair<std::string, std::string> folderAndName(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The folder of a name, opened once; the name is then taken relative to it.
struct Place {
  Descriptor folder;
  std::string name;
};

std::optional<FileOutcome> openPlace(const std::string& path, Place& place) {
  const auto [folder, name] = folderAndName(path);
  place.name = name;
  if (place.name.empty() || place.name == "." || place.name == "..")
    return refused(FileRefusal::NotAFile, "The name " + path + " is not the name of a file");
  place.folder.take(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!place.folder.valid())
    return refused(FileRefusal::Failed, "The file " + path + " could not be written: its folder cannot be opened: " + reason(errno));
  return std::nullopt;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool isOpenDatabase(const struct stat& info) {
  const auto open = pagestore::openFileIdentities();
  return std::any_of(open.begin(), open.end(), [&](const pagestore::FileIdentity& identity) {
    return identity.device == uint64_t(info.st_dev) && identity.inode == uint64_t(info.st_ino);
  });
}

// What has a name in a folder: nothing, or a file that may be replaced (with its identity and
// mode), or the refusal.
struct Found {
  FileOutcome outcome;
  bool exists = false;
  struct stat info {};
};

// Whether `name` in `folder` is where an open database's journal goes, whether it is there now
// or not: a file put there would be taken for the journal, or keep the next commit from
// making one.
bool isJournalName(int folder, const std::string& name) {
  struct stat here {};
  if (::fstat(folder, &here) != 0) return false;
  for (const std::string& journal : pagestore::openJournalPaths()) {
    const auto [journalFolder, journalName] = folderAndName(journal);
    struct stat there {};
    if (journalName == name && ::stat(journalFolder.c_str(), &there) == 0 && sameFile(here, there)) return true;
  }
  return false;
}

Found examine(int folder, const std::string& name, const std::string& path) {
  Found found;
  if (isJournalName(folder, name)) {
    found.exists = ::fstatat(folder, name.c_str(), &found.info, AT_SYMLINK_NOFOLLOW) == 0;
    found.outcome = refused(FileRefusal::OpenDatabase, "The file " + path + " is an open database or its journal; it is not written over");
    return found;
  }
  if (::fstatat(folder, name.c_str(), &found.info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) found.outcome = failed(path, "cannot be looked at", errno);
    return found;
  }
  found.exists = true;
  const mode_t kind = found.info.st_mode & S_IFMT;
  if (kind == S_IFLNK) {
    found.outcome = refused(FileRefusal::Link, "The name " + path + " is a symbolic link, which is not written through");
  } else if (kind != S_IFREG) {
    const char* what = kind == S_IFDIR ? "a folder" : kind == S_IFIFO ? "a FIFO" : kind == S_IFSOCK ? "a socket" : "a device";
    found.outcome = refused(FileRefusal::NotAFile, "The name " + path + " belongs to " + what + ", not a regular file; it is not written over");
  } else if (isOpenDatabase(found.info)) {
    found.outcome = refused(FileRefusal::OpenDatabase, "The file " + path + " is an open database or its journal; it is not written over");
  } else if ((found.info.st_mode & 0222) == 0 ||
             (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES)) {
    found.outcome = refused(FileRefusal::ReadOnly, "The file " + path + " is read-only; it is not written over");
  }
  return found;
}

bool flushFolder(int folder) {
  int result;
  do {
    result = ::fsync(folder);
  } while (result != 0 && errno == EINTR);
  return result == 0 || errno == EINVAL || errno == EROFS;  // some file systems cannot flush folders
}

std::atomic<int (*)(int)> fileFlush{&::fdatasync};

bool flushFile(int fd) {
  int result;
  do {
    result = fileFlush.load()(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool unsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// A writer holds its part-made file locked from its making until it is closed, so that a sweep
// (sweepPartialFiles) never takes it for a leftover. False when a sweep took the file between
// its making and the lock (the name is then no longer this file's, or is about to go): the
// writer makes another. Where the file system locks nothing, no sweep can lock it either.
bool lockAsOurs(int folder, const std::string& name, int file) {
  int locked;
  do {
    locked = ::flock(file, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0 && errno == EWOULDBLOCK) return false;
  struct stat mine {}, named {};
  return ::fstat(file, &mine) == 0 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         sameFile(mine, named);
}

// Removes the part-made file `name` of `folder` when it is a leftover: a regular file (never a
// link, folder or special file) that no writer holds locked and that is no database this
// process has open.
bool removeLeftover(int folder, const char* name) {
  struct stat named {}, opened {}, now {};
  if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) || isOpenDatabase(named))
    return false;
  Descriptor file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid() || ::fstat(file.get(), &opened) != 0 || !sameFile(named, opened)) return false;
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return false;  // a writer is at work
  // Still the file looked at, so the name removed is the one locked.
  if (::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(now, opened)) return false;
  return ::unlinkat(folder, name, 0) == 0;
}

// Gives the complete temporary file `temporary` the name, if what has the name now is still
// what may be replaced. A name free at the check takes the file only while it stays free; a
// file there is exchanged with the temporary one, and exchanged back when it turns out not to
// be the file that was checked. File systems that can do neither rename after the check.
FileOutcome putInPlace(int folder, const std::string& temporary, const std::string& name, const std::string& path,
                       bool newName) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const Found now = examine(folder, name, path);
    if (!now.outcome) return now.outcome;
    if (newName && now.exists) return refused(FileRefusal::Exists, "The name " + path + " is taken");
    const unsigned how = now.exists ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (::renameat2(folder, temporary.c_str(), folder, name.c_str(), how) != 0) {
      if (errno == EEXIST || errno == ENOENT) continue;  // the name was taken or freed meanwhile
      if (!unsupported(errno)) return failed(path, "could not take its name", errno);
      if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) return failed(path, "could not take its name", errno);
      return {};
    }
    if (!now.exists) return {};
    struct stat replaced {};
    if (::fstatat(folder, temporary.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(replaced, now.info) &&
        S_ISREG(replaced.st_mode)) {
      ::unlinkat(folder, temporary.c_str(), 0);  // the replaced file; a failure leaves it hidden
      return {};
    }
    // Swapped after the check: what had the name gets it back, and is looked at again.
    if (::renameat2(folder, temporary.c_str(), folder, name.c_str(), RENAME_EXCHANGE) != 0)
      return failed(path, "was swapped while it was written, and the name could not be given back", errno);
  }
  return refused(FileRefusal::Failed, "The name " + path + " kept changing while the file was written; nothing was written");
}

// Removes the folder `name` of `parent` and the files in it.
void removeFolder(int parent, const std::string& name) {
  const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (DIR* entries = fd >= 0 ? ::fdopendir(fd) : nullptr) {
    while (const dirent* entry = ::readdir(entries))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ::unlinkat(fd, entry->d_name, 0);
    ::closedir(entries);
  } else if (fd >= 0) {
    ::close(fd);
  }
  ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

bool writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(descriptor, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(size_t(put));
  }
  return true;
}

bool writeFileIn(int folder, const std::string& name, std::string_view bytes) {
  Descriptor file(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  return file.valid() && writeAll(file.get(), bytes) && flushFile(file.get()) && file.close();
}

void replaceFileFlushForTests(int (*flush)(int descriptor)) { fileFlush = flush ? flush : &::fdatasync; }

FileOutcome checkFileTarget(const std::string& path) {
  Place place;
  if (auto refusal = openPlace(path, place)) {
    // Where there is no folder there is nothing to harm; writing there fails on its own.
    if (refusal->refusal == FileRefusal::Failed && errno == ENOENT) return {};
    return *refusal;
  }
  return examine(place.folder.get(), place.name, path).outcome;
}

namespace {

FileOutcome writeByName(const std::string& path, const FileFiller& fill, bool newName) {
  Place place;
  if (auto refusal = openPlace(path, place)) return *refusal;
  const int folder = place.folder.get();
  const Found before = examine(folder, place.name, path);
  if (!before.outcome) return before.outcome;
  if (newName && before.exists) return refused(FileRefusal::Exists, "The name " + path + " is taken");
  std::string temporary;
  Descriptor file;
  for (int attempt = 0; attempt < 16 && !file.valid(); ++attempt) {
    temporary = pagestore::partialNameFor(place.name);
    file.take(::openat(folder, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid() && errno != EEXIST) return failed(path, "could not be started", errno);
    if (file.valid() && !lockAsOurs(folder, temporary, file.get())) file.reset();
  }
  if (!file.valid()) return failed(path, "could not be started", EEXIST);
  auto giveUp = [&](const char* what, int error) {
    file.reset();
    ::unlinkat(folder, temporary.c_str(), 0);
    return failed(path, what, error);
  };
  if (!fill(file.get())) return giveUp("could not be written", errno);
  if (before.exists) ::fchmod(file.get(), before.info.st_mode & 07777);  // the replaced file's permissions stay
  if (!flushFile(file.get())) return giveUp("could not be flushed to the disk", errno);
  const Descriptor keepsLock(::fcntl(file.get(), F_DUPFD_CLOEXEC, 3));  // until the file has its name
  if (!file.close()) return giveUp("could not be written", errno);
  FileOutcome placed = putInPlace(folder, temporary, place.name, path, newName);
  if (!placed) {
    ::unlinkat(folder, temporary.c_str(), 0);
    return placed;
  }
  if (!flushFolder(folder)) return failed(path, "was written, but its folder could not be flushed to the disk", errno);
  return {};
}

}  // namespace

FileOutcome writeFileByName(const std::string& path, const FileFiller& fill) { return writeByName(path, fill, false); }

FileOutcome writeNewFileByName(const std::string& path, const FileFiller& fill) { return writeByName(path, fill, true); }

FileOutcome makeFolderByName(const std::string& path, const std::function<bool(int folder)>& fill) {
  Place place;
  if (auto refusal = openPlace(path, place)) return *refusal;
  const int parent = place.folder.get();
  const Found before = examine(parent, place.name, path);
  if (before.exists) {  // a link or an open database is told as such; anything else is in the way
    const FileRefusal refusal = before.outcome.refusal;
    if (refusal == FileRefusal::Link || refusal == FileRefusal::OpenDatabase) return before.outcome;
    return refused(FileRefusal::Exists, "The folder " + path + " exists already");
  }
  if (!before.outcome) return before.outcome;
  std::string temporary;
  bool made = false;
  for (int attempt = 0; attempt < 16 && !made; ++attempt) {
    temporary = pagestore::partialNameFor(place.name);
    made = ::mkdirat(parent, temporary.c_str(), 0777) == 0;
    if (!made && errno != EEXIST) return failed(path, "could not be started", errno);
  }
  if (!made) return failed(path, "could not be started", EEXIST);
  Descriptor folder(::openat(parent, temporary.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  auto giveUp = [&](FileOutcome outcome) {
    folder.reset();
    removeFolder(parent, temporary);
    return outcome;
  };
  if (!folder.valid()) return giveUp(failed(path, "could not be started", errno));
  if (!fill(folder.get())) return giveUp(failed(path, "could not be written", errno));
  if (!flushFolder(folder.get())) return giveUp(failed(path, "could not be flushed to the disk", errno));
  if (::renameat2(parent, temporary.c_str(), parent, place.name.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return giveUp(refused(FileRefusal::Exists, "The folder " + path + " exists already"));
    const int error = errno;
    // Without the exclusive rename, the name is looked at once more just before.
    if (!unsupported(error) || examine(parent, place.name, path).exists ||
        ::renameat(parent, temporary.c_str(), parent, place.name.c_str()) != 0)
      return giveUp(failed(path, "could not take its name", unsupported(error) ? errno : error));
  }
  if (!flushFolder(parent)) return failed(path, "was written, but its folder could not be flushed to the disk", errno);
  return {};
}

int sweepPartialFiles(const std::string& folderPath) {
  Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const int listing = folder.valid() ? ::fcntl(folder.get(), F_DUPFD_CLOEXEC, 3) : -1;
  DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (entries == nullptr) {
    if (listing >= 0) ::close(listing);
    return 0;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(entries))
    if (pagestore::isPartialName(entry->d_name)) names.emplace_back(entry->d_name);
  ::closedir(entries);
  return int(std::count_if(names.begin(), names.end(), [&](const std::string& name) { return removeLeftover(folder.get(), name.c_str()); }));
}

FileOutcome removeFileByName(const std::string& path, bool heldOnPurpose) {
  Place place;
  if (auto refusal = openPlace(path, place)) return *refusal;
  const Found found = examine(place.folder.get(), place.name, path);
  const FileRefusal refusal = found.outcome.refusal;
  const bool removable = refusal == FileRefusal::None || refusal == FileRefusal::ReadOnly ||
                         (refusal == FileRefusal::OpenDatabase && heldOnPurpose && !isJournalName(place.folder.get(), place.name));
  if (!found.exists || !removable) return found.outcome;
  if (::unlinkat(place.folder.get(), place.name.c_str(), 0) != 0 && errno != ENOENT)
    return failed(path, "cannot be removed", errno);
  if (!flushFolder(place.folder.get())) return failed(path, "was removed, but its folder could not be flushed to the disk", errno);
  return {};
}

}  // namespace db
