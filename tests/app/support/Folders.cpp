// Test files and the readdir oracle.
#include "support/Folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <gtest/gtest.h>

// Writes and reads whole files, lists a folder by POSIX calls so that no sorting or filter of QDir
// plays a part, and locks a folder for the life of an object. UnwritableFolder takes effect in its
// constructor and is undone in its destructor; neither reports a failure, so a test asks holds(),
// which simply tries to make a file.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QStringList readdirNames(const QString& folder) {
  QStringList names;
  DIR* dir = opendir(QFile::encodeName(folder).constData());
  // A folder that cannot be opened gives the same empty list as an empty one.
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    const QString name = QFile::decodeName(entry->d_name);
    if (name != "." && name != "..") names << name;
  }
  closedir(dir);
  return names;
}

UnwritableFolder::UnwritableFolder(QString path) : path_(std::move(path)) {
  ::chmod(QFile::encodeName(path_).constData(), 0555);
  if (::geteuid() == 0) setImmutable(true);
}

UnwritableFolder::~UnwritableFolder() {
  // The attribute has to go first: while a folder is immutable, even the superuser cannot change
  // its mode.
  if (::geteuid() == 0) setImmutable(false);
  ::chmod(QFile::encodeName(path_).constData(), 0755);
}

void UnwritableFolder::setImmutable(bool on) const {
  const int folder = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_DIRECTORY);
  if (folder < 0) return;
  int flags = 0;
  if (::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0) {
    // Only the one bit changes; the flags read just before are written back with it, so other
    // attributes of the folder stay.
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ::ioctl(folder, FS_IOC_SETFLAGS, &flags);
  }
  ::close(folder);
}

bool UnwritableFolder::holds() const {
  const QByteArray probe = QFile::encodeName(path_ + "/.probe");
  const int made = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  // Whatever the reason, a file that could not be made counts as holding.
  if (made < 0) return true;
  ::close(made);
  ::unlink(probe.constData());
  return false;
}
