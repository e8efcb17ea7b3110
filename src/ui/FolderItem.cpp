// Files and folders by path, acted on by the bytes of their names; folder entries by position
// in readdir order.
#include "ui/FolderItem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "ui/Services.h"

namespace ui {

namespace {

// A slash would let a rename move the item to another folder, and a zero character would end the
// name early in a system call.
bool isPlainName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// The names of every entry, hidden ones and sub-folders included, as the file system gives
// them (bytes that need not be valid in any encoding), in its order.
QList<QByteArray> entryNamesOf(const QByteArray& folder) {
  QList<QByteArray> names;
  DIR* listing = ::opendir(folder.constData());
  if (listing == nullptr) return names;
  while (const dirent* entry = ::readdir(listing)) {
    const QByteArray name(entry->d_name);
    if (name != "." && name != "..") names.append(name);
  }
  ::closedir(listing);
  return names;
}

}  // namespace

std::shared_ptr<FolderItem> FolderItem::atAbsolutePath(const QString& path) {
  return atNativePath(QFile::encodeName(QDir::cleanPath(path)));
}

std::shared_ptr<FolderItem> FolderItem::atNativePath(const QByteArray& path) {
  return std::shared_ptr<FolderItem>(new FolderItem(path));
}

std::shared_ptr<FolderItem> FolderItem::forPath(const QString& path) {
  if (QDir::isAbsolutePath(path)) return atAbsolutePath(path);
  return atAbsolutePath(QDir(ProgramFolder()).filePath(path));
}

QString FolderItem::AbsolutePath() const { return QFile::decodeName(path_); }

std::string FolderItem::NativePath() const { return path_.toStdString(); }

QByteArray FolderItem::NativeName() const { return path_.mid(path_.lastIndexOf('/') + 1); }

QString FolderItem::Name() const { return QFile::decodeName(NativeName()); }

bool FolderItem::Exists() const {
  struct stat info {};
  return ::lstat(path_.constData(), &info) == 0;
}

bool FolderItem::IsFolder() const {
  struct stat info {};
  return ::stat(path_.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FolderItem::IsLink() const {
  struct stat info {};
  return ::lstat(path_.constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool FolderItem::SetName(const QString& newName) {
  if (!isPlainName(newName) || !Exists()) return false;
  const auto target = Parent()->Child(newName);
  if (target->Exists()) return false;
  if (::rename(path_.constData(), target->path_.constData()) != 0) return false;
  path_ = target->path_;
  return true;
}

void FolderItem::CreateAsFolder() const { ::mkdir(path_.constData(), 0777); }

QStringList FolderItem::EntryNames() const {
  QStringList names;
  for (const QByteArray& name : entryNamesOf(path_)) names.append(QFile::decodeName(name));
  return names;
}

QList<QByteArray> FolderItem::NativeEntryNames() const { return entryNamesOf(path_); }

std::shared_ptr<FolderItem> FolderItem::Item(int position) const {
  const QList<QByteArray> names = entryNamesOf(path_);
  if (position < 1 || position > names.size()) return nullptr;
  return NativeChild(names.at(position - 1));
}

std::shared_ptr<FolderItem> FolderItem::Child(const QString& name) const {
  return atAbsolutePath(QDir(AbsolutePath()).filePath(name));
}

std::shared_ptr<FolderItem> FolderItem::NativeChild(const QByteArray& name) const {
  return atNativePath(path_ + '/' + name);
}

std::shared_ptr<FolderItem> FolderItem::Parent() const {
  const qsizetype slash = path_.lastIndexOf('/');
  return atNativePath(slash <= 0 ? QByteArray("/") : path_.left(slash));
}

bool FolderItem::Delete() const {
  if (IsFolder() && !IsLink()) return false;
  return ::unlink(path_.constData()) == 0;
}

bool FolderItem::OpenToRead(QFile& file) const {
  const int descriptor = ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  if (file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return true;
  ::close(descriptor);
  return false;
}

}  // namespace ui
