// A file or folder named by its path, as the handlers use it: relative names resolve against
// the program folder (never the working directory); entries of a folder are reached by their
// 1-based position in the platform's enumeration order.
//
// Invariants: the path held is absolute, in the file system's own bytes: a name that is not
// valid in the encoding of names is shown decoded (Name, AbsolutePath) but acted on by its
// bytes, so every entry of a folder can be listed, opened, renamed and deleted. Positions follow the order in which the file system
// enumerates the folder (readdir order: unsorted, hidden entries and sub-folders included,
// "." and ".." left out), so they stay stable while the folder is unchanged.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QFile;

namespace ui {


class FolderItem {
 public:
  // A relative path resolves against ProgramFolder(); an absolute one is kept.
  static std::shared_ptr<FolderItem> forPath(const QString& path);

  // The path decoded as the toolkit decodes file names (for showing and for dialogs).
  QString AbsolutePath() const;
  // The absolute path in the file system's bytes, as the database engine takes it.
  std::string NativePath() const;
  // The last component of the path, extension included: decoded, and as its bytes.
  QString Name() const;
  QByteArray NativeName() const;
  bool Exists() const;  // a link counts, whether or not it leads anywhere
  bool IsFolder() const;
  bool IsLink() const;

  // Renames the item inside its folder. Refuses (returns false) a name with a path separator,
  // "." or "..", a name already taken, or a rename the file system refuses; nothing is
  // reported to the user.
  bool SetName(const QString& newName);

  // Creates the folder; does nothing when it exists or cannot be made.
  void CreateAsFolder() const;
  // The names of the entries, in the order of their positions, from one reading of the folder
  // (none for a file or a missing folder).
  QStringList EntryNames() const;
  QList<QByteArray> NativeEntryNames() const;
  // The entry at position 1..number of entries; nil outside that range.
  std::shared_ptr<FolderItem> Item(int position) const;
  // The item of the given name inside this folder (it need not exist).
  std::shared_ptr<FolderItem> Child(const QString& name) const;
  std::shared_ptr<FolderItem> NativeChild(const QByteArray& name) const;
  // The folder that holds the item.
  std::shared_ptr<FolderItem> Parent() const;

  // Deletes a file; leaves a folder or a missing item alone. True when a file was removed.
  bool Delete() const;
  // Opens the file for reading by its bytes; false when it cannot be opened.
  bool OpenToRead(QFile& file) const;

 private:
  explicit FolderItem(QByteArray absolutePath) : path_(std::move(absolutePath)) {}
  static std::shared_ptr<FolderItem> atAbsolutePath(const QString& path);
  static std::shared_ptr<FolderItem> atNativePath(const QByteArray& path);
  QByteArray path_;
};

}  // namespace ui
