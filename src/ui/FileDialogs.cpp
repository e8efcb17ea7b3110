// File dialogs through the replaceable services, and the real Qt dialogs.
#include "ui/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "ui/FolderItem.h"
#include "ui/Services.h"

namespace ui {

namespace {

QString filterFor(const FileType& type) {
  return QStringLiteral("%1 (%2);;All files (*)").arg(type.name, type.patterns.join(' '));
}

std::shared_ptr<FolderItem> itemOrNil(const QString& path) {
  if (path.isEmpty()) return nullptr;
  return FolderItem::forPath(path);
}

}  // namespace

std::shared_ptr<FolderItem> GetOpenFolderItem(const FileType& type) {
  return itemOrNil(services().openFileDialog(type));
}

std::shared_ptr<FolderItem> GetSaveFolderItem(const FileType& type, const QString& suggestedName) {
  return itemOrNil(services().saveFileDialog(type, suggestedName));
}

QString runOpenFileDialog(const FileType& type) {
  return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(),
                                      filterFor(type));
}

QString runSaveFileDialog(const FileType& type, const QString& suggestedName) {
  // The suggestion is a file name in the user's documents folder, never a path of its own.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString name = QString(suggestedName).replace(QLatin1Char('/'), QLatin1Char('-'));
  return QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(),
                                      QDir(documents).filePath(name), filterFor(type));
}

}  // namespace ui
