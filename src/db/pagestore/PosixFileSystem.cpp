// The POSIX file layer: pread/pwrite loops that survive interruptions and short transfers,
// fdatasync for flushes, flock for the one-opener-per-file lock, mkstemp for temporary files,
// read-only mmap for pages read in place.
// Database files are read mostly front to back (a table is scanned in the order its pages
// were appended), so the system is told to read ahead generously.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "db/pagestore/FileLayer.h"

namespace db::pagestore {
namespace {

std::string reason() { return std::strerror(errno); }

Status failure(int code, const char* what, const std::string& path) {
  return Status::error(code, std::string(what) + " " + path + ": " + reason());
}

// Asks the file system for the facts in `mask` alone. A file whose times were asked for has
// them set to the finest moment by its next write, which dirties its inode, and a flush then
// writes the inode too: asked for at every commit, that was a third of a save's time.
bool askFor(int folder, const char* path, int flags, unsigned mask, struct statx& out) {
  return ::statx(folder, path, flags, mask, &out) == 0 && (out.stx_mask & mask) == mask;
}

// A file kept open on descriptor 0, 1 or 2 (a program started with one of them closed) would
// take whatever that program writes to its output or reads as its input: it is moved above
// them. -1 (errno set) when it cannot be.
int aboveStandardDescriptors(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return moved;
}

class PosixFile final : public File {
 public:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override { close(); }

  Status readAt(uint64_t offset, void* buffer, size_t size, size_t* bytesRead) override {
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
      ssize_t n = ::pread(fd_, out + done, size - done, off_t(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return failure(code::kRead, "Cannot read", path_);
      if (n == 0) break;
      done += size_t(n);
    }
    *bytesRead = done;
    return Status::ok();
  }

  Status writeAt(uint64_t offset, const void* data, size_t size) override {
    const auto* in = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
      ssize_t n = ::pwrite(fd_, in + done, size - done, off_t(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) errno = ENOSPC;
        return failure(code::kWrite, "Cannot write", path_);
      }
      done += size_t(n);
    }
    return Status::ok();
  }

  Status flush() override {
    while (::fdatasync(fd_) != 0) {
      if (errno != EINTR) return failure(code::kWrite, "Cannot flush", path_);
    }
    return Status::ok();
  }

  Status resize(uint64_t length) override {
    while (::ftruncate(fd_, off_t(length)) != 0) {
      if (errno != EINTR) return failure(code::kWrite, "Cannot change the length of", path_);
    }
    return Status::ok();
  }

  Status nextData(uint64_t offset, uint64_t* at) override {
    const off_t found = ::lseek(fd_, off_t(offset), SEEK_DATA);
    *at = found >= 0 ? uint64_t(found) : errno == ENXIO ? UINT64_MAX : offset;  // ENXIO: only a hole follows
    return Status::ok();
  }

  Status size(uint64_t* length) override {
    struct statx info {};
    if (!askFor(fd_, "", AT_EMPTY_PATH, STATX_SIZE, info)) return failure(code::kRead, "Cannot read the length of", path_);
    *length = uint64_t(info.stx_size);
    return Status::ok();
  }

  Status tryLock(bool* acquired) override {
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno == EWOULDBLOCK) {
        *acquired = false;
        return Status::ok();
      }
      return failure(code::kOpen, "Cannot lock", path_);
    }
    *acquired = true;
    return Status::ok();
  }

  bool isAt(const std::string& path) override {
    struct statx mine {}, named {};
    return fd_ >= 0 && askFor(fd_, "", AT_EMPTY_PATH, STATX_INO, mine) &&
           askFor(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO, named) &&
           mine.stx_dev_major == named.stx_dev_major && mine.stx_dev_minor == named.stx_dev_minor &&
           mine.stx_ino == named.stx_ino;
  }

  void close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  const uint8_t* map(uint64_t offset, size_t length) override {
    void* address = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd_, off_t(offset));
    return address == MAP_FAILED ? nullptr : static_cast<const uint8_t*>(address);
  }

  void unmap(const uint8_t* address, size_t length) override { ::munmap(const_cast<uint8_t*>(address), length); }

  bool cached(uint64_t offset, size_t length) override {
    const uint64_t systemPage = uint64_t(::sysconf(_SC_PAGESIZE));
    const uint64_t start = offset / systemPage * systemPage;
    const size_t span = size_t(offset + length - start);
    void* address = ::mmap(nullptr, span, PROT_READ, MAP_SHARED, fd_, off_t(start));
    if (address == MAP_FAILED) return false;
    std::vector<unsigned char> resident((span + systemPage - 1) / systemPage);
    const bool told = ::mincore(address, span, resident.data()) == 0;  // maps nothing in: it looks
    ::munmap(address, span);
    return told && std::all_of(resident.begin(), resident.end(), [](unsigned char page) { return (page & 1) != 0; });
  }

 private:
  int fd_;
  std::string path_;
};

class PosixFileSystem final : public FileSystem {
 public:
  Status open(const std::string& path, OpenMode mode, std::unique_ptr<File>& out) override {
    // O_NONBLOCK keeps a FIFO put where a file is expected from blocking the open; it has no
    // effect on regular files, the only kind accepted.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
      case OpenMode::ReadWrite: flags |= O_RDWR; break;
      case OpenMode::ReadOnly: flags |= O_RDONLY; break;
      case OpenMode::ReadWriteNoLink: flags |= O_RDWR | O_NOFOLLOW; break;
      case OpenMode::ReadOnlyNoLink: flags |= O_RDONLY | O_NOFOLLOW; break;
      case OpenMode::Create: flags |= O_RDWR | O_CREAT; break;
      case OpenMode::CreateEmpty: flags |= O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW; break;
      case OpenMode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW; break;
    }
    int fd;
    do {
      fd = ::open(path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    fd = aboveStandardDescriptors(fd);
    if (fd < 0) return failure(opensExisting(mode) ? code::kOpen : code::kWrite,
                               "Cannot open", path);
    struct stat info;
    if (::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
      ::close(fd);
      if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return failure(code::kOpen, "Cannot open", path);
      }
      return Status::error(code::kOpen, "Cannot open " + path + ": it is not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Only advice, for the files opened to be read: its outcome does not matter.
    if (opensExisting(mode)) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    out = std::make_unique<PosixFile>(fd, path);
    return Status::ok();
  }

  Status createTemporary(std::unique_ptr<File>& out) override {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/clipnest-XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return failure(code::kWrite, "Cannot create a temporary file in", pattern);
    ::unlink(pattern.c_str());  // nothing is left behind, whatever happens to the process
    fd = aboveStandardDescriptors(fd);
    if (fd < 0) return failure(code::kWrite, "Cannot create a temporary file in", pattern);
    out = std::make_unique<PosixFile>(fd, "temporary file " + pattern);
    return Status::ok();
  }

  Status remove(const std::string& path) override {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return failure(code::kWrite, "Cannot remove", path);
    return Status::ok();
  }

  Status rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return failure(code::kWrite, "Cannot rename", from + " to " + to);
    return Status::ok();
  }

  Status exists(const std::string& path, bool* found) override {
    struct stat info;
    *found = ::lstat(path.c_str(), &info) == 0;
    if (!*found && errno != ENOENT && errno != ENOTDIR) return failure(code::kRead, "Cannot look for", path);
    return Status::ok();
  }

  Status syncDirectoryOf(const std::string& path) override {
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return failure(code::kWrite, "Cannot open the folder", folder);
    int result;
    do {
      result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    // Some file systems cannot flush folders; that is not a failure of ours.
    bool failed = result != 0 && errno != EINVAL && errno != EROFS;
    Status status = failed ? failure(code::kWrite, "Cannot flush the folder", folder) : Status::ok();
    ::close(fd);
    return status;
  }
};

FileSystem* installed = nullptr;

}  // namespace

FileSystem& posixFileSystem() {
  static PosixFileSystem instance;
  return instance;
}

FileSystem& fileSystem() { return installed ? *installed : posixFileSystem(); }

void installFileSystem(FileSystem* fs) { installed = fs; }

}  // namespace db::pagestore
