// Files and folders by path; folder entries by position in readdir order.
#include "ui/FolderItem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <limits>

#include "ui/FileCopy.h"
#include "ui/Services.h"
#include "ui/TextFile.h"

namespace ui {

namespace {

// Every entry, hidden ones and sub-folders included, in the order the file system gives.
QDirIterator entries(const QString& folder) {
  // System lets in broken links and special files such as sockets; without it they would have no
  // position. EntryNames and Item both read through here, so their positions agree.
  return QDirIterator(folder, QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// A slash would let a rename move the item to another folder, and a zero character would end the
// name early in a system call.
bool isPlainName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

}  // namespace

std::shared_ptr<FolderItem> FolderItem::atAbsolutePath(const QString& path) {
  // cleanPath works on the text alone, without looking at the disk: "/a/b/../c" becomes "/a/c".
  // The constructor is private, so make_shared cannot be used here.
  return std::shared_ptr<FolderItem>(new FolderItem(QDir::cleanPath(path)));
}

std::shared_ptr<FolderItem> FolderItem::forPath(const QString& path) {
  if (QDir::isAbsolutePath(path)) return atAbsolutePath(path);
  return atAbsolutePath(QDir(ProgramFolder()).filePath(path));
}

std::string FolderItem::NativePath() const { return QFile::encodeName(path_).toStdString(); }

QString FolderItem::Name() const { return QFileInfo(path_).fileName(); }

bool FolderItem::Exists() const {
  const QFileInfo info(path_);
  // exists() follows links and is false for a broken one; the second test counts the link itself
  // as an item.
  return info.exists() || info.isSymLink();
}

bool FolderItem::IsFolder() const { return QFileInfo(path_).isDir(); }

bool FolderItem::SetName(const QString& newName) {
  if (!isPlainName(newName) || !Exists()) return false;
  const QString target = QFileInfo(path_).dir().filePath(newName);
  // A broken link also occupies its name. The item's present name counts as taken too, so renaming
  // it to itself returns false.
  if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) return false;
  if (!QDir().rename(path_, target)) return false;
  // Changed only after the rename succeeded, so a refused one leaves this object naming the file
  // that is still there.
  path_ = target;
  return true;
}

void FolderItem::CreateAsFolder() const { QDir().mkdir(path_); }

QStringList FolderItem::EntryNames() const {
  QStringList names;
  for (QDirIterator it = entries(path_); it.hasNext();) {
    it.next();
    names.append(it.fileName());
  }
  return names;
}

std::shared_ptr<FolderItem> FolderItem::Item(int position) const {
  if (position < 1) return nullptr;
  QDirIterator it = entries(path_);
  // Each call reads the folder again from its start: position 3 takes three steps. To go through a
  // whole folder, EntryNames needs just one reading.
  for (int k = 1; it.hasNext(); ++k) {
    const QString entry = it.next();
    if (k == position) return atAbsolutePath(entry);
  }
  return nullptr;
}

std::shared_ptr<FolderItem> FolderItem::Child(const QString& name) const {
  return atAbsolutePath(QDir(path_).filePath(name));
}

bool FolderItem::Delete() const {
  const QFileInfo info(path_);
  // isDir() follows links, so a link to a folder needs the second test: the link is removed and
  // the folder behind it stays.
  if (info.isDir() && !info.isSymLink()) return false;
  return QFile::remove(path_);
}

bool FolderItem::CopyFileTo(const FolderItem& destination, std::optional<qint64> length) const {
  QFile source(path_);
  if (!source.open(QIODevice::ReadOnly)) return false;
  QSaveFile copy(destination.path_);
  if (!copy.open(QIODevice::WriteOnly)) return false;
  // copyFileBytes takes the smaller of this and the file's size, so the maximum means the whole
  // file, while 100 copies the first 100 bytes of a 250-byte file.
  const off_t end = length ? off_t(*length) : std::numeric_limits<off_t>::max();
  if (!copyFileBytes(source.handle(), copy.handle(), end)) return false;  // discards the copy
  return copy.commit();
}

std::unique_ptr<TextOutputStream> FolderItem::CreateTextFile() const {
  auto stream = std::make_unique<TextOutputStream>(path_);
  if (!stream->isOpen()) return nullptr;
  return stream;
}

}  // namespace ui
