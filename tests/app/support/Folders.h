// Files and folders made for a test, the file system's own listing as the oracle for the
// enumeration order, and folders in which nothing can be written.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes bytes to path (making the file); fails the test when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// The names readdir gives for folder, "." and ".." left out, in readdir's order.
QStringList readdirNames(const QString& folder);

// Makes a folder one in which nothing can be made, renamed or removed, for as long as the
// object lives: by its mode and, for the superuser (whom modes do not stop), by the immutable
// attribute. holds() is false when neither took effect (the test should then skip).
class UnwritableFolder {
 public:
  explicit UnwritableFolder(QString path);
  ~UnwritableFolder();
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;
  bool holds() const;

 private:
  void setImmutable(bool on) const;
  QString path_;
};
